// SPDX-License-Identifier: GPL-3.0-or-later
// The scrap assembler: each input is a sequence of scrap calls (see FuzzSupport.h for the format) on one
// assembler whose pixel text is capped at 16 KiB, with a save dialog that cancels or saves to a folder.
// The time of an input goes into walking its pixel text, so a small cap keeps runs fast; 16 KiB still
// holds more items than the painter's debug-line interval, and sixteen D records reach the cap.
//
// Selectors (the record's first byte), X being the record's text:
//   A  Start(X)   B  Data(X)   C  End(X)   D  Data(X repeated up to 1 KiB)   E  encodeJpeg()   F rgbPixels()
//   G  the JPEG extension rule on X
// Pictures the assembler accepts but that are larger than 64K pixels are not painted (C, E, F are skipped).
#include "FuzzSupport.h"
#include "core/QorvError.h"
#include "fakes/FakePlatform.h"
#include "services/scrap/JpegSaveDialog.h"
#include "services/scrap/ScrapSave.h"

namespace {

using fuzzsupport::Record;

constexpr qsizetype kMaxPixelText = qsizetype(1) << 14;
constexpr qsizetype kRepeatedData = qsizetype(1) << 10;

void apply(const Record& record, ScrapSave& scrap, Dialogs& dialogs, SaveDialogState& fileSaveDialog) {
    const QString& x = record.text;
    const int index = fuzzsupport::pick(record.selector, 7);
    const bool paints = index == 2 || index == 4 || index == 5;
    if (paints && fuzzsupport::tooSlowToPaint(scrap)) {
        return;
    }
    try {
        switch (index) {
        case 0:
            scrap.Start(x);
            break;
        case 1:
            scrap.Data(x);
            break;
        case 2:
            scrap.End(x, dialogs, fileSaveDialog);
            break;
        case 3: {
            if (scrap.pixelTextRefused()) {
                // Dropped whatever its size: no need to build the 16 KiB first.
                scrap.Data(x);
                break;
            }
            QString repeated;
            if (!x.isEmpty()) {
                repeated = x.repeated(std::max<qsizetype>(1, kRepeatedData / x.size()));
            }
            scrap.Data(repeated);
            break;
        }
        case 4:
            static_cast<void>(scrap.encodeJpeg());
            break;
        case 5:
            static_cast<void>(scrap.rgbPixels());
            break;
        default:
            static_cast<void>(JpegSaveDialog::withJpegExtension(x));
            break;
        }
    } catch (const QorvError&) {
        // The window's command queue shows these in the error box.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Sandbox& box = fuzzsupport::sandbox();
    {
        CapturingDebugOutput debug;
        ScrapSave scrap(debug, kMaxPixelText);
        fuzzsupport::CyclingDialogs dialogs(box.out);
        SaveDialogState fileSaveDialog{
            QStringLiteral("fileSaveDialog"), QStringLiteral("PDF 파일|*.pdf"), {}};
        for (const Record& record : fuzzsupport::records(data, size, 32)) {
            apply(record, scrap, dialogs, fileSaveDialog);
        }
    }
    box.reset();
    return 0;
}
