// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/scrap/ScrapSave.h"

#include "core/DebugOutput.h"
#include "core/Dialogs.h"
#include "core/QorvError.h"
#include "services/scrap/CommaItems.h"
#include "services/scrap/JpegSaveDialog.h"
#include "services/scrap/JpegWriter.h"
#include "services/scrap/ScrapPainter.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr int jpegQuality = 90;

// An optional sign and decimal digits, nothing else, within 32 bits.
std::optional<int> decimal(std::u16string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - u'0');
        // The running value may reach 2^31 so that "-2147483648" passes; one more digit past that
        // stops the loop before qint64 could overflow.
        if (value > qint64(0x80000000)) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    // A positive 2147483648 is refused here; its negation is kept.
    if (value > 0x7FFFFFFF) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The item is the next comma item after blanks; for "  320 , 240" width is 320 and height 240.
int sizeItem(CommaItems<char16_t>& items, const char* what) {
    std::u16string_view item;
    if (!items.next(item)) {
        throw QorvError(QStringLiteral("Scrap start: the %1 is missing.").arg(QLatin1String(what)));
    }
    const std::optional<int> value = decimal(item);
    if (!value) {
        // At most 40 characters of the bad item go into the message.
        const QString shown = QString::fromUtf16(item.data(), static_cast<qsizetype>(item.size())).left(40);
        throw QorvError(QStringLiteral("Scrap start: the %1 '%2' is not a valid integer value.")
                            .arg(QLatin1String(what), shown));
    }
    return *value;
}

// A view over the buffer without a copy; it stays valid only while pixelText_ is not changed.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

} // namespace

ScrapSave::ScrapSave(DebugOutput& debug, qsizetype maxPixelText)
    : debug_(debug), maxPixelText_(maxPixelText) {}

void ScrapSave::Start(const QString& parameters) {
    // Clearing first means a failing size item leaves that size at 0, which checkPicture refuses.
    pixelText_ = QByteArray();
    pixelTextOverflow_ = false;
    width_ = 0;
    height_ = 0;
    CommaItems<char16_t> items(
        std::u16string_view(QStringView(parameters).utf16(), static_cast<size_t>(parameters.size())));
    width_ = sizeItem(items, "width");
    height_ = sizeItem(items, "height");
}

void ScrapSave::Data(const QString& parameters) {
    const qsizetype comma = parameters.indexOf(QLatin1Char(','));
    // Everything from the first comma on, the comma included, is kept, and ScrapPainter takes that
    // leading comma as the separator. Without a comma the whole text is pixels.
    const QStringView pixels = QStringView(parameters).mid(comma < 0 ? 0 : comma);
    if (pixelTextOverflow_) {
        return;
    }
    // Written as a subtraction so the limit test cannot overflow. Narrowing gives one byte per
    // UTF-16 unit, so pixels.size() is the number of bytes added.
    if (pixels.size() > maxPixelText_ - pixelText_.size()) {
        // One line for the scrap, however many chunks follow.
        pixelTextOverflow_ = true;
        debug_.line(QStringLiteral("Scrap data refused: the pixel text exceeds %1 bytes").arg(maxPixelText_));
        return;
    }
    appendNarrowed(pixelText_, pixels);
}

void ScrapSave::checkPicture() const {
    if (width_ <= 0 || height_ <= 0) {
        throw QorvError(
            QStringLiteral("The scrap picture has no valid size (%1 x %2).").arg(width_).arg(height_));
    }
    // The product is taken in 64 bits: 65500 x 65500 is 4290250000, beyond int.
    if (qint64(width_) * height_ > maxPixels || width_ > JpegWriter::maxDimension ||
        height_ > JpegWriter::maxDimension) {
        throw QorvError(
            QStringLiteral("The scrap picture of %1 x %2 pixels is too large.").arg(width_).arg(height_));
    }
    if (pixelTextOverflow_) {
        throw QorvError(
            QStringLiteral("The scrap's pixel data exceeded %1 bytes and was not kept.").arg(maxPixelText_));
    }
}

QByteArray ScrapSave::encodeJpeg() {
    checkPicture();
    ScrapPainter painter(view(pixelText_), width_, debug_);
    QByteArray jpeg = JpegWriter::encode(width_, height_, jpegQuality,
                                         [&](int, unsigned char* rgb) { painter.paintRow(rgb); });
    // Runs after the last row so items past the picture are still checked; a throw here discards
    // the encoded bytes.
    painter.finish();
    return jpeg;
}

QByteArray ScrapSave::rgbPixels() {
    checkPicture();
    ScrapPainter painter(view(pixelText_), width_, debug_);
    const qsizetype rowBytes = qsizetype(width_) * 3;
    // Left uninitialized since paintRow first fills each row with white.
    QByteArray rgb(rowBytes * height_, Qt::Uninitialized);
    for (int y = 0; y < height_; ++y) {
        painter.paintRow(reinterpret_cast<unsigned char*>(rgb.data() + y * rowBytes));
    }
    painter.finish();
    return rgb;
}

void ScrapSave::End(const QString& parameters, Dialogs& dialogs, SaveDialogState& fileSaveDialog) {
    Q_UNUSED(parameters);
    // Encoding comes before the dialog, so a bad scrap fails without asking for a path; a cancel
    // writes nothing.
    const QByteArray jpeg = encodeJpeg();
    const std::optional<QString> path = JpegSaveDialog::ask(dialogs, fileSaveDialog);
    if (!path) {
        return;
    }
    JpegWriter::save(*path, jpeg);
}
