// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerFixtures.h"

#include "tools/swf/Abc.h"
#include "tools/swf/SwfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

namespace playerfixtures {

namespace {

// Uses QString::toStdString, which encodes as UTF-8, for every text handed to the SWF writer.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// Frames 2 and 3 loop, both counting and reporting changed variables, so that a change is seen on the
// next frame whichever of the two it falls on; frame 3 jumps back.
void addWatchLoop(swf::SwfWriter& movie, const QStringList& watched) {
    swf::Actions loop;
    // counter = counter + 1 on every looping frame; the tests read it to see whether the movie is
    // still running.
    loop.push({"counter", "counter"}).getVariable().increment().setVariable();
    for (const QString& name : watched) {
        const std::string n = utf8(name);
        const std::string last = "__last_" + n;
        const swf::Label same = loop.newLabel();
        // Compares the variable with its __last_ copy and skips the report when they are strictly
        // equal; before the first change both are undefined, so nothing is reported.
        loop.push(n).getVariable().push(last).getVariable().strictEquals().if_(same);
        // Remembers the current value first, so a value is reported once and reported again only
        // after it changes.
        loop.push(last).push(n).getVariable().setVariable();
        // The report is "watch:<name>" with the current value as its argument, which is what
        // Harness::waitForWatch looks for.
        loop.fscommand("watch:" + n, [&](swf::Actions& a) { a.push(n).getVariable(); });
        loop.bind(same);
    }
    movie.doAction(loop);
    movie.showFrame();
    // Frame 3 repeats frame 2's checks and then jumps back; play keeps the timeline running after
    // the jump so the loop goes on.
    swf::Actions back = loop;
    back.gotoFrame(1).play();
    movie.doAction(back);
    movie.showFrame();
}

// 400 x 300 matches the test window; at 60 frames a second, 300 ms is about 18 frames.
swf::Stage stage() {
    return swf::Stage{400, 300, 60.0, 8};
}

} // namespace

QString koreanArgument() {
    // Mixes Hangul, a BMP symbol, an emoji outside the BMP (a surrogate pair), quotes, angle
    // brackets and an ampersand, all of which must survive escaping.
    return QStringLiteral("한글 명령 ✓ 😀 \"인용\" <태그> & 끝");
}

QString bigArgument() {
    QString text;
    text.reserve(kBigArgumentSize);
    // Appends "0,", "1,", "2,"… until the text is at least the size, then cuts it to exactly
    // kBigArgumentSize code units.
    for (int i = 0; text.size() < kBigArgumentSize; ++i) {
        text += QString::number(i) + QLatin1Char(',');
    }
    text.truncate(kBigArgumentSize);
    return text;
}

std::vector<std::uint8_t> talkingMovie(const QStringList& watched, int paddingBytes) {
    swf::SwfWriter movie(stage());
    movie.setBackgroundColor(swf::Color::rgb(0xFFFFFF));
    // Padding makes the file large, so loading it takes long enough for the test to set variables
    // before the book runs.
    if (paddingBytes > 0) {
        // A tag code no player knows; they skip it by its length.
        constexpr std::uint16_t kUnknownTag = 1022;
        movie.tag(kUnknownTag, std::vector<std::uint8_t>(static_cast<std::size_t>(paddingBytes), 0x5A), true);
    }
    swf::Actions frame;
    // Starts counter at 0 so the watch loop's increments give numbers.
    frame.push({"counter", 0}).setVariable();
    frame.fscommand("korean", utf8(koreanArgument()));
    frame.fscommand("empty", "");
    frame.fscommand("big", utf8(bigArgument()));
    for (int i = 0; i < kBurst; ++i) {
        frame.fscommand("burst", std::to_string(i));
    }
    // fv comes from FlashVars; the host percent-encodes it and the movie reports it decoded.
    frame.fscommand("flashvar", [](swf::Actions& a) { a.push("fv").getVariable(); });
    // BOOKLOAD_FIRSTPAGE is the variable contentcalls::setFirstPage sets before the movie starts.
    frame.fscommand("firstPage", [](swf::Actions& a) { a.push("BOOKLOAD_FIRSTPAGE").getVariable(); });

    // __funcRoot = new Object(); __funcRoot.appPath = "/books/app/";
    frame.push({"__funcRoot", 0, "Object"}).newObject().setVariable();
    frame.push("__funcRoot").getVariable().push({"appPath", "/books/app/"}).setMember();

    for (const char* name : {"onRecordComplete", "otherBook_QORV", "goPageLink_QORV"}) {
        // preloadArguments puts the arguments array in register 1; local register 0 holds the
        // joined text.
        swf::Function2 f{.name = "",
                         .params = {},
                         .localRegisters = 1,
                         .preloadArguments = true,
                         .suppressArguments = false};
        const swf::Register arguments{1};
        const swf::Register joined{f.localRegister(0)};
        swf::Actions body;
        // arguments.join("|"): pushes the separator, the argument count 1, the array and the
        // method name; for otherBook("책…", "12", false) this gives "책…|12|false", and an empty
        // text argument joins as "null".
        body.push({"|", 1}).push(arguments).push("join").callMethod().storeRegister(joined.index).pop();
        body.fscommand(std::string("call:") + name, [&](swf::Actions& a) { a.push(joined); });
        // Returning the joined text is what CallFunction answers as <string>…</string>.
        body.push(joined).return_();
        frame.addCallback(name, [&](swf::Actions& a) { a.defineFunction2(f, body); });
    }
    // ready comes last, so once the host sees it every earlier command has been delivered in
    // order.
    frame.fscommand("ready", "");
    movie.doAction(frame);
    movie.showFrame();
    addWatchLoop(movie, watched);
    return movie.finish();
}

std::vector<std::uint8_t> drawingMovie(const QString& text) {
    swf::SwfWriter movie(stage());
    movie.setBackgroundColor(swf::Color::rgb(0xFFFFFF));
    const std::uint16_t square =
        movie.defineShape({{swf::Rect::pixels(50, 50, 100, 100), swf::Color::rgb(0xFF0000)}});
    const std::uint16_t font = movie.defineDeviceFont(swf::DeviceFont{.name = "_sans", .language = 3});
    swf::EditText field;
    field.bounds = swf::Rect::pixels(0, 0, 400, 80);
    field.fontId = font;
    // With a 40-pixel font the glyphs fall inside the 80-pixel-tall field.
    field.fontHeight = swf::twips(40);
    field.color = swf::Color::rgb(0x000000);
    field.text = utf8(text);
    field.readOnly = true;
    field.noSelect = true;
    const std::uint16_t textField = movie.defineEditText(field);
    movie.placeObject({.depth = 1, .characterId = square});
    movie.placeObject(
        {.depth = 2, .characterId = textField, .matrix = swf::Matrix::translate(0, swf::twips(200))});
    movie.showFrame();
    swf::Actions second;
    // ready is sent on frame 2, after frame 1 with the shapes has been shown.
    second.fscommand("ready", "").stop();
    movie.doAction(second);
    movie.showFrame();
    return movie.finish();
}

std::vector<std::uint8_t> loadingMovie(const QStringList& urls, const QStringList& watched) {
    swf::SwfWriter movie(stage());
    movie.setBackgroundColor(swf::Color::rgb(0xFFFFFF));
    swf::Actions frame;
    frame.push({"counter", 0}).setVariable();
    for (const QString& url : urls) {
        // GetURL2 with only the load-variables flag, which players read from the byte's top bit.
        frame.push({url.toStdString(), "_level0"}).op(0x9A, {0x80});
    }
    frame.fscommand("ready", "");
    movie.doAction(frame);
    movie.showFrame();
    addWatchLoop(movie, watched);
    return movie.finish();
}

std::vector<std::uint8_t> burstMovie(int count, int size, int rounds) {
    swf::SwfWriter movie(stage());
    const std::string big(static_cast<std::size_t>(size), 'x');
    for (int round = 0; round < rounds; ++round) {
        swf::Actions frame;
        frame.push({"big", big}).setVariable();
        frame.push({"i", 0}).setVariable();
        frame.fscommand("start", std::to_string(round));
        const swf::Label loop = frame.newLabel();
        const swf::Label done = frame.newLabel();
        frame.bind(loop);
        // Leaves the loop once !(i < count), i.e. after count commands.
        frame.push("i").getVariable().push(count).less2().not_().if_(done);
        // i + ":" + big: a new text for every command.
        frame.fscommand("big", [](swf::Actions& a) {
            a.push("i").getVariable().push(":").stringAdd().push("big").getVariable().stringAdd();
        });
        // i = i + 1, then jump back to the test at the loop label.
        frame.push({"i", "i"}).getVariable().increment().setVariable();
        frame.jump(loop);
        frame.bind(done);
        frame.fscommand("done", std::to_string(round));
        // Only the last round stops; earlier rounds' frames run on into the next round.
        if (round + 1 == rounds) {
            frame.stop();
        }
        movie.doAction(frame);
        movie.showFrame();
    }
    return movie.finish();
}

std::vector<std::uint8_t> popUpMovie(const QString& popUpRest, int waitMs) {
    swf::SwfWriter movie(stage());
    swf::Actions first;
    first.fscommand("ready", "");
    // Records the time of frame 1 so frame 2 can measure how long the movie has been open.
    first.push("__opened_at").getTime().setVariable();
    movie.doAction(first);
    movie.showFrame();
    // Frames 2 and 3 loop until the time has come.
    swf::Actions wait;
    const swf::Label notYet = wait.newLabel();
    // Skips the pop-up while less than waitMs has passed since frame 1; otherwise sends the
    // PopUpForm command once and stops.
    wait.getTime().push("__opened_at").getVariable().subtract().push(waitMs).less2().if_(notYet);
    wait.fscommand("function", "PopUpForm@@@" + utf8(popUpRest)).stop();
    wait.bind(notYet);
    movie.doAction(wait);
    movie.showFrame();
    swf::Actions back;
    back.gotoFrame(1).play();
    movie.doAction(back);
    movie.showFrame();
    return movie.finish();
}

QList<QString> loneSurrogateArguments() {
    // Builds a QString unit by unit so that unpaired surrogates can be put in exactly.
    auto units = [](std::initializer_list<char16_t> list) {
        QString text;
        for (char16_t unit : list) {
            text += QChar(unit);
        }
        return text;
    };
    // Covers a lone high unit, a lone low unit, a lone unit between letters, a reversed pair, a
    // real pair followed by a lone high unit, a trailing high unit, and lone units among
    // characters that need escaping.
    return {
        units({0xD800}),
        units({0xDC00}),
        units({u'a', 0xD83D, u'b'}),
        units({u'a', 0xDE00, 0xD83D, u'b'}),
        units({0xD83D, 0xDE00, 0xD83D}),
        units({u'x', 0xDBFF}),
        units({0xDFFF, u'&', u'<', 0xD800, u'"', u'@', u'@', u'@', u'/'}),
    };
}

std::vector<std::uint8_t> surrogateMovie() {
    swf::SwfWriter movie(stage());
    swf::Actions frame;
    for (const QString& argument : loneSurrogateArguments()) {
        frame.fscommand("surrogate", [&](swf::Actions& a) {
            // Each argument starts as "" and grows one String.fromCharCode result at a time, so
            // the movie makes the lone units while running instead of storing them in the file's
            // strings.
            a.push("");
            for (const QChar unit : argument) {
                // String.fromCharCode(unit)
                a.push({static_cast<int>(unit.unicode()), 1, "String"}).getVariable();
                a.push("fromCharCode").callMethod().stringAdd();
            }
        });
    }
    frame.fscommand("ready", "").stop();
    movie.doAction(frame);
    movie.showFrame();
    return movie.finish();
}

std::vector<std::uint8_t> printPageMovie(const swf::Actions& first, const swf::Actions& second) {
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    movie.setBackgroundColor(swf::Color::rgb(0xFFFFFF));
    // A red left half and a blue right half, so a screenshot shows which side is where.
    const std::uint16_t halves =
        movie.defineShape({{swf::Rect::pixels(0, 0, 200, 300), swf::Color::rgb(0xE02020)},
                           {swf::Rect::pixels(200, 0, 200, 300), swf::Color::rgb(0x2040D0)}});
    movie.placeObject({.depth = 1, .characterId = halves});
    swf::Button stage;
    // The button's hit area is the same two-half shape, so a click anywhere on the stage counts.
    stage.records.push_back({halves, 1, swf::kButtonHit, {}});
    swf::Actions clicked;
    clicked.fscommand("clicked", [](swf::Actions& a) {
        // Reports the click as "_xmouse|_ymouse" taken from _root.
        a.push("_root").getVariable().push("_xmouse").getMember().push("|").add2();
        a.push("_root").getVariable().push("_ymouse").getMember().add2();
    });
    stage.actions.push_back({swf::kOnRelease, clicked});
    movie.placeObject({.depth = 2, .characterId = movie.defineButton(stage)});
    movie.doAction(first);
    movie.showFrame();
    // An empty second action list leaves the movie with a single frame.
    if (!second.bytes().empty()) {
        movie.doAction(second);
        movie.showFrame();
    }
    return movie.finish();
}

std::vector<std::uint8_t> printingMovie(const swf::Actions& print) {
    swf::Actions first;
    // kept is set before the print actions; frame 2 reports it, showing whether the movie's state
    // survived printing.
    first.push({"kept", "yes"}).setVariable();
    first.append(print);
    first.fscommand("printing", "");
    swf::Actions second;
    second.fscommand("after", [](swf::Actions& a) { a.push("kept").getVariable(); });
    second.stop();
    return printPageMovie(first, second);
}

std::vector<std::uint8_t> quietMovie() {
    swf::SwfWriter movie(stage());
    swf::Actions frame;
    // Sends only ready and stops, so a test sees exactly one command from it.
    frame.fscommand("ready", "").stop();
    movie.doAction(frame);
    movie.showFrame();
    return movie.finish();
}

std::vector<std::uint8_t> actionScript3Movie(const swf::abc::Abc& a) {
    // ActionScript 3 content needs a newer file version and goes in through a DoABC tag instead of
    // DoAction.
    swf::SwfWriter movie(swf::Stage{.width = 400,
                                    .height = 300,
                                    .frameRate = 30.0,
                                    .version = 10,
                                    .useNetwork = true,
                                    .actionScript3 = true});
    movie.doAbc(a.bytes());
    movie.showFrame();
    return movie.finish();
}

void save(const std::vector<std::uint8_t>& movie, const QString& path) {
    // Creates missing parent folders first, so a path such as Book/book.swf works in a fresh
    // temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    swf::SwfWriter::writeFile(std::filesystem::path(path.toStdString()), movie);
}

} // namespace playerfixtures
