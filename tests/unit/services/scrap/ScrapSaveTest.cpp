// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/scrap/ScrapSave.h"
#include "services/scrap/JpegSaveDialog.h"

#include "core/QorvError.h"
#include "unit/fakes/FakeDialogs.h"
#include "unit/fakes/FakePlatform.h"
#include "unit/fakes/JpegDecode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A scrap with its window's dialog state and scripted dialogs, saving into a private folder.
class ScrapFixture : public ::testing::Test {
protected:
    // Builds a file path inside the private temporary folder.
    QString path(const QString& name) const { return dir.filePath(name); }

    // The painted picture as "RRGGBB" per pixel, row by row.
    static QStringList pixels(ScrapSave& scrap) {
        const QByteArray rgb = scrap.rgbPixels();
        QStringList out;
        // Reads whole RGB triples only; stray bytes after the last full triple are ignored.
        for (qsizetype i = 0; i + 2 < rgb.size(); i += 3) {
            out << QString::asprintf("%02X%02X%02X", uchar(rgb[i]), uchar(rgb[i + 1]), uchar(rgb[i + 2]));
        }
        return out;
    }

    // Hidden files are included so that a leftover temporary file would also show up.
    QStringList filesWritten() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    CapturingDebugOutput debug;
    FakeDialogs dialogs;
    // The state starts with a PDF filter and the name old.pdf, so tests can see End replace both
    // with its JPG settings.
    SaveDialogState fileSaveDialog{QStringLiteral("fileSaveDialog"), QStringLiteral("PDF 파일|*.pdf"),
                                   QStringLiteral("old.pdf")};
    // scrap is declared after debug, so debug is built first and destroyed last, while scrap still
    // refers to it.
    ScrapSave scrap{debug};
};

TEST_F(ScrapFixture, SmallPictureRoundTripsThroughTheFile) {
    // Six colours in a 3 x 2 grid of 16-pixel squares, one encoder block each, so the encoder keeps them
    // nearly exact and a pixel out of place shows at once at a square's edge.
    const uint colours[6] = {0xC81E1E, 0x1EC81E, 0x1E1EC8, 0xE6B432, 0x7828A0, 0x101010};
    // Makes a 48 by 32 picture. For example, pixel (20,17) gets colours[(17/16)*3 + 20/16] =
    // colours[4].
    const int side = 16, width = 3 * side, height = 2 * side;
    auto colourAt = [&](int x, int y) { return colours[(y / side) * 3 + x / side]; };
    QString data = QStringLiteral("0");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Writes six zero-padded hex digits in lowercase, so the colour parser must accept
            // lowercase letters.
            data += QStringLiteral(",%1").arg(colourAt(x, y), 6, 16, QLatin1Char('0'));
        }
    }
    scrap.Start(QStringLiteral("%1,%2").arg(width).arg(height));
    scrap.Data(data);
    // Answers the save dialog with a name that has no extension, so the file must appear as
    // page.jpg.
    dialogs.saveAnswers.push_back(path(QStringLiteral("page")));
    scrap.End(QString(), dialogs, fileSaveDialog);

    const DecodedJpeg jpeg = decodeJpegFile(path(QStringLiteral("page.jpg")));
    ASSERT_TRUE(jpeg.ok);
    ASSERT_EQ(jpeg.width, width);
    ASSERT_EQ(jpeg.height, height);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_FALSE(jpeg.progressive);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint want = colourAt(x, y);
            const int expected[3] = {int(want >> 16), int((want >> 8) & 0xFF), int(want & 0xFF)};
            for (int channel = 0; channel < 3; ++channel) {
                // Allows a difference of up to 8 per channel for JPEG loss. wrong counts every bad
                // channel, but only the first five are reported.
                if (std::abs(jpeg.pixel(x, y)[channel] - expected[channel]) > 8 && wrong++ < 5) {
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") channel " << channel << ": "
                                  << int(jpeg.pixel(x, y)[channel]) << " instead of " << expected[channel];
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

struct PaintCase {
    const char* name;
    const char* start;
    QStringList chunks;
    QStringList pixels;
};

TEST_F(ScrapFixture, PaintsEachItemAtItsOwnPosition) {
    // A six-character item is read as hex, case-insensitively. Any other length after trimming
    // paints black, and a missing item leaves white. The first field of each chunk is dropped,
    // unless it is the first chunk and has no comma. A chunk with no comma continues the previous
    // item, so "AA00" followed by "00" gives AA0000. Items past the pixel count are ignored.
    const PaintCase cases[] = {
        {"first data pixel at the origin, last one kept",
         "2,2",
         {"x,FF0000,00FF00,0000FF,123456"},
         {"FF0000", "00FF00", "0000FF", "123456"}},
        {"missing items stay white", "3,1", {"x,FF0000"}, {"FF0000", "FFFFFF", "FFFFFF"}},
        {"no data at all is white", "2,1", {}, {"FFFFFF", "FFFFFF"}},
        {"items past the picture are dropped", "1,1", {"x,111111,222222"}, {"111111"}},
        {"other lengths are black",
         "4,1",
         {"x,12345,,1234567,abcdef"},
         {"000000", "000000", "000000", "ABCDEF"}},
        {"six characters after trimming", "2,1", {"x,\" 00ff00 \",\"\t0A0B0C\""}, {"00FF00", "0A0B0C"}},
        {"quoted doubled quotes are not a colour", "1,1", {"x,\"ab\"\"c\""}, {"000000"}},
        {"leading field of every chunk dropped",
         "3,1",
         {"head,AA0000", "more,00BB00", "tail,0000CC"},
         {"AA0000", "00BB00", "0000CC"}},
        {"chunk without comma runs into the last item",
         "2,1",
         {"h,AA00", "00", "h,00BB00"},
         {"AA0000", "00BB00"}},
        {"first chunk without comma is a pixel", "2,1", {"CC0000", "h,00DD00"}, {"CC0000", "00DD00"}},
        {"blanks separate items", "3,1", {"h, 112233 \r\n445566\t778899"}, {"112233", "445566", "778899"}},
        {"trailing comma is a last empty item", "3,1", {"h,ABCDEF,"}, {"ABCDEF", "000000", "FFFFFF"}},
        {"NUL at the edge of six is trimmed",
         "2,1",
         {QString::fromUtf16(u"h,\0ABCDE,FFFFFF", 15)},
         {"000000", "FFFFFF"}},
        {"non-Latin text is black",
         "2,1",
         {"h,가,\xEC\x95\x84"
          "bc"},
         {"000000", "000000"}},
    };
    for (const PaintCase& c : cases) {
        // A fresh scrap per case keeps earlier pixel text from carrying over; all cases share one
        // debug capture.
        ScrapSave fresh(debug);
        fresh.Start(QString::fromUtf8(c.start));
        for (const QString& chunk : c.chunks) {
            fresh.Data(chunk);
        }
        EXPECT_EQ(pixels(fresh), c.pixels) << c.name;
    }
}

TEST_F(ScrapFixture, StartClearsEarlierPixelsAndLaterEndsRepeatThePicture) {
    // This data comes before any Start, so the Start on the next line must discard it.
    scrap.Data(QStringLiteral("h,FF00FF"));
    scrap.Start(QStringLiteral("1,1"));
    EXPECT_EQ(scrap.pixelTextSize(), 0);
    scrap.Data(QStringLiteral("h,ABCDEF"));
    // Two Ends without a Start in between must write identical files, so End keeps the pixel text.
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two")}) {
        dialogs.saveAnswers.push_back(path(name));
        scrap.End(QString(), dialogs, fileSaveDialog);
    }
    QFile one(path(QStringLiteral("one.jpg"))), two(path(QStringLiteral("two.jpg")));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    ASSERT_TRUE(two.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), two.readAll());
}

TEST_F(ScrapFixture, DebugLineForEveryTenThousandthPixel) {
    scrap.Start(QStringLiteral("25000,1"));
    QString chunk = QStringLiteral("h");
    for (int i = 0; i < 25000; ++i) {
        chunk += QStringLiteral(",00FF00");
    }
    scrap.Data(chunk);
    // Calls encodeJpeg directly, skipping the dialog. With 25000 pixels, a debug line is expected
    // at pixels 0, 10000 and 20000: three lines.
    scrap.encodeJpeg();
    EXPECT_EQ(debug.lines, QStringList({"0", "10000", "20000"}));
}

struct StartCase {
    const char* parameters;
    bool fails;
    int width;
    int height;
};

TEST(ScrapStart, SetsTheSizeOrFailsKeepingWhatWasSet) {
    // Start fields are split like comma items, so blanks, quotes and extra fields are allowed. A
    // sign is accepted; 0x, $ and values outside the 32-bit range are refused. Fields read before
    // a failure keep their value. For example, "640,4x" leaves width 640 and height 0, while
    // "abc,480" leaves both at 0.
    const StartCase cases[] = {
        {"640,480", false, 640, 480},
        {" 640 , 480 ,7", false, 640, 480},
        {"\"12\",\"34\"", false, 12, 34},
        {"+5,-3", false, 5, -3},
        {"", true, 0, 0},
        {"640", true, 640, 0},
        {"abc,480", true, 0, 0},
        {"640,4x", true, 640, 0},
        {"640,,480", true, 640, 0},
        {"0x10,1", true, 0, 0},
        {"$10,1", true, 0, 0},
        {"2147483647,-2147483648", false, 2147483647, -2147483647 - 1},
        {"2147483648,1", true, 0, 0},
        {"99999999999999999999999,1", true, 0, 0},
    };
    CapturingDebugOutput debug;
    for (const StartCase& c : cases) {
        ScrapSave scrap(debug);
        // Sets an earlier size of 7,9 and some pixel text. This shows that every Start resets
        // both, whether or not it then fails.
        scrap.Start(QStringLiteral("7,9"));
        scrap.Data(QStringLiteral("h,FFFFFF"));
        bool failed = false;
        try {
            scrap.Start(QString::fromUtf8(c.parameters));
        } catch (const QorvError& e) {
            failed = true;
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(failed, c.fails) << c.parameters;
        EXPECT_EQ(scrap.width(), c.width) << c.parameters;
        EXPECT_EQ(scrap.height(), c.height) << c.parameters;
        EXPECT_EQ(scrap.pixelTextSize(), 0) << c.parameters;
    }
}

// Everything that makes a picture impossible ends the command before the reader is asked anything.
TEST_F(ScrapFixture, BadPicturesFailBeforeTheDialogAndWriteNothing) {
    struct Case {
        const char* name;
        const char* start; // nullptr: no start since the window was made
        const char* data;
    };
    // The size must be positive, the width must fit JPEG, and width times height must not exceed
    // 100 million: 10001 by 10000 fails. Any six-character item that is not hex fails End, even
    // when it lies past the picture, whereas other lengths only paint black.
    const Case cases[] = {
        {"no start", nullptr, "h,FF0000"},
        {"no start and no data", nullptr, nullptr},
        {"zero width", "0,10", "h,FF0000"},
        {"zero height", "10,0", nullptr},
        {"negative width", "-5,10", "h,FF0000"},
        {"negative height", "10,-1", nullptr},
        {"both negative", "-2147483648,-2147483648", nullptr},
        {"over 100 megapixels", "10001,10000", nullptr},
        {"wider than JPEG allows", "70000,1", nullptr},
        {"huge", "2147483647,2147483647", nullptr},
        {"bad hex in the picture", "2,1", "h,GG0000,00FF00"},
        {"bad hex past the picture", "1,1", "h,000000,12345z"},
        {"six non-Latin characters", "1,1", "h,가나다라마바"},
        {"NUL inside six characters", "1,1", nullptr},
    };
    for (const Case& c : cases) {
        ScrapSave fresh(debug);
        if (c.start) {
            fresh.Start(QString::fromUtf8(c.start));
        }
        if (c.data) {
            fresh.Data(QString::fromUtf8(c.data));
        } else if (std::string_view(c.name) == "NUL inside six characters") {
            // The literal is split after \0 so that the following digits are not read as part of
            // an octal escape. This gives the six-unit item "12", NUL, "456".
            fresh.Data(QString::fromUtf16(u"h,12\0"
                                          u"456",
                                          9));
        }
        // A save answer is ready in case End wrongly reaches the dialog. It is cleared after each
        // case so an unused answer does not carry over to the next.
        dialogs.saveAnswers.push_back(path(QStringLiteral("bad")));
        EXPECT_THROW(fresh.End(QString(), dialogs, fileSaveDialog), QorvError) << c.name;
        EXPECT_TRUE(dialogs.shown.isEmpty()) << c.name;
        dialogs.saveAnswers.clear();
    }
    EXPECT_TRUE(filesWritten().isEmpty());
}

TEST_F(ScrapFixture, PixelTextBeyondTheLimitFailsTheEndUntilTheNextStart) {
    // The second argument limits the pixel text to 20 bytes. The first chunk fits, and the second
    // pushes the text past the limit.
    ScrapSave small(debug, 20);
    small.Start(QStringLiteral("2,1"));
    small.Data(QStringLiteral("h,FF0000,00FF00"));
    EXPECT_FALSE(small.pixelTextRefused());
    small.Data(QStringLiteral("h,0000FF,0000FF"));
    EXPECT_TRUE(small.pixelTextRefused());
    // A movie that goes on sending holds no more text and gets one debug line for the whole scrap.
    for (int i = 0; i < 1000; ++i) {
        small.Data(QStringLiteral("h,0000FF,0000FF"));
    }
    EXPECT_LE(small.pixelTextSize(), 20);
    const QString refused = QStringLiteral("Scrap data refused: the pixel text exceeds 20 bytes");
    // Refusal is logged once per scrap no matter how many chunks follow. The unstarted scrap below
    // adds exactly one more line, making two.
    EXPECT_EQ(debug.lines.count(refused), 1);
    // Once text has been refused, encoding fails until Start clears the refusal.
    EXPECT_THROW(small.encodeJpeg(), QorvError);
    small.Start(QStringLiteral("2,1"));
    EXPECT_FALSE(small.pixelTextRefused());
    small.Data(QStringLiteral("h,FF0000,00FF00"));
    EXPECT_NO_THROW(small.encodeJpeg());

    // Data without any start is held to the same bound.
    ScrapSave unstarted(debug, 20);
    for (int i = 0; i < 1000; ++i) {
        unstarted.Data(QStringLiteral("h,0000FF,0000FF"));
    }
    EXPECT_LE(unstarted.pixelTextSize(), 20);
    EXPECT_EQ(debug.lines.count(refused), 2);
}

TEST(JpegSaveName, AppendsJpgUnlessTheExtensionIsJpgOrJpeg) {
    // The final extension is compared without regard to case, and only jpg or jpeg is kept; any
    // other name gets .jpg appended. Only the last path component counts. "/tmp/my.jpg/page" gains
    // .jpg, while a file named ".jpg" is kept as is.
    const std::pair<const char*, const char*> cases[] = {
        {"page.JPG", "page.JPG"},       {"page.jpeg", "page.jpeg"},
        {"shot.JPEG", "shot.JPEG"},     {"page.Jpg", "page.Jpg"},
        {"page", "page.jpg"},           {"page.png", "page.png.jpg"},
        {"photo.PNG", "photo.PNG.jpg"}, {"page.jpg.bak", "page.jpg.bak.jpg"},
        {"page.", "page..jpg"},         {"/tmp/my.jpg/page", "/tmp/my.jpg/page.jpg"},
        {"/tmp/.jpg", "/tmp/.jpg"},
    };
    for (const auto& [chosen, saved] : cases) {
        EXPECT_EQ(JpegSaveDialog::withJpegExtension(QString::fromUtf8(chosen)), QString::fromUtf8(saved))
            << chosen;
    }
}

TEST_F(ScrapFixture, EndSetsTheSharedDialogAndWritesUnderTheRuledName) {
    scrap.Start(QStringLiteral("1,1"));
    scrap.Data(QStringLiteral("h,FF0000"));
    dialogs.saveAnswers.push_back(path(QStringLiteral("page.png")));
    scrap.End(QString(), dialogs, fileSaveDialog);
    // End must show exactly one save dialog, under the shared dialog's name, with the JPG filter
    // and ScrapImage.jpg as the default name. The filter must also be left in the shared state.
    EXPECT_EQ(dialogs.shown,
              QStringList{QStringLiteral("saveFile(fileSaveDialog|JPG 파일|*.jpg|ScrapImage.jpg)")});
    EXPECT_EQ(fileSaveDialog.filter, QStringLiteral("JPG 파일|*.jpg"));
    EXPECT_EQ(filesWritten(), QStringList{QStringLiteral("page.png.jpg")});
}

TEST_F(ScrapFixture, CancelWritesNothing) {
    scrap.Start(QStringLiteral("1,1"));
    scrap.Data(QStringLiteral("h,FF0000"));
    // Even when the dialog is cancelled, the shared state must keep the JPG filter and default
    // name.
    scrap.End(QString(), dialogs, fileSaveDialog); // no scripted answer: cancelled
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(fileSaveDialog.filter, QStringLiteral("JPG 파일|*.jpg"));
    EXPECT_EQ(fileSaveDialog.fileName, QStringLiteral("ScrapImage.jpg"));
    EXPECT_TRUE(filesWritten().isEmpty());
}

TEST_F(ScrapFixture, ReplacesAnExistingFileAndReportsAnUnwritableOne) {
    scrap.Start(QStringLiteral("1,1"));
    scrap.Data(QStringLiteral("h,FF0000"));
    QFile old(path(QStringLiteral("page.jpg")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    dialogs.saveAnswers.push_back(path(QStringLiteral("page.jpg")));
    scrap.End(QString(), dialogs, fileSaveDialog);
    EXPECT_TRUE(decodeJpegFile(path(QStringLiteral("page.jpg"))).ok);

    dialogs.saveAnswers.push_back(path(QStringLiteral("missing/folder/page.jpg")));
    // The failure comes only after the dialog answers. The earlier page.jpg stays, and no
    // temporary file is left behind.
    EXPECT_THROW(scrap.End(QString(), dialogs, fileSaveDialog), QorvError);
    EXPECT_EQ(filesWritten(), QStringList{QStringLiteral("page.jpg")});
}

// Whatever the movie sends, a command ends normally or with a QorvError.
TEST_F(ScrapFixture, SurvivesHostileText) {
    // The inputs include an empty string, NULs, lone surrogates, runs of quotes and commas,
    // path-like text, a 100000-character item and out-of-range numbers.
    const QString hostile[] = {
        QString(),
        QString::fromUtf16(u"\0\0\0,\0", 5),
        QString::fromUtf16(u"\xDC00\xD800,\xDFFF", 4),
        QStringLiteral("\"\"\"\"\"\"\"\"\""),
        QStringLiteral(",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"),
        QStringLiteral("..\\..\\..\\windows,FFFFFF"),
        QString(100000, QLatin1Char('F')),
        QStringLiteral("1e99999,-0,+,-"),
    };
    for (const QString& text : hostile) {
        ScrapSave fresh(debug);
        try {
            // A failing Start is allowed here. A valid Start follows so that each text is also fed
            // through Data and encoding. Only QorvError may escape.
            fresh.Start(text);
        } catch (const QorvError&) {
        }
        fresh.Start(QStringLiteral("4,4"));
        fresh.Data(text);
        fresh.Data(text);
        try {
            fresh.encodeJpeg();
        } catch (const QorvError&) {
        }
    }
}

} // namespace
