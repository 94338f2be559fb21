// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/SwfFile.h"

#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

namespace {

QByteArray smallMovie() {
    swf::SwfWriter w(swf::Stage{.width = 100, .height = 100, .frameRate = 30.0, .version = 8});
    swf::Actions a;
    a.fscommand("ready", "").stop();
    w.doAction(a);
    w.showFrame();
    const auto b = w.finish();
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// A "CWS" movie whose header gives declaredLength and whose zlib data inflates to body.
QByteArray compressed(const QByteArray& body, quint32 declaredLength) {
    QByteArray movie("CWS\x08", 4);
    for (int shift = 0; shift < 32; shift += 8) {
        movie.append(static_cast<char>((declaredLength >> shift) & 0xff));
    }
    return movie + qCompress(body, 9).mid(4);
}

} // namespace

// What a player is given instead of a compressed movie: the body the header's length gives, never more
// than the bound, whatever the data would inflate to.
TEST(SwfFile, UncompressedMoviesAreCutAtTheHeadersLengthAndTheBound) {
    const QByteArray plain = smallMovie();
    const QByteArray body = plain.mid(8);
    const qint64 bound = 1024 * 1024;
    const struct {
        const char* name;
        QByteArray file;
        QByteArray expected; // empty: refused
        const char* problemStart;
    } cases[] = {
        {"a whole compressed movie", compressed(body, quint32(plain.size())), plain, ""},
        {"data that inflates far past the header's length",
         compressed(body + QByteArray(16 * 1024 * 1024, '\0'), quint32(plain.size())), plain, ""},
        {"a header that gives more than the bound", compressed(body, 1024U * 1024 * 1024), {}, "too large"},
        {"data that ends early", compressed(body, quint32(plain.size())).chopped(6), {}, "damaged"},
        {"a header shorter than itself", compressed(body, 4), {}, "damaged"},
        {"no movie", QByteArray("<html></html>"), {}, "not a Flash movie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString problem;
        const QByteArray out = movie::uncompressedMovie(c.file, bound, problem);
        if (*c.problemStart == '\0') {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.startsWith(QLatin1String(c.problemStart))) << problem.toStdString();
        }
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(out, c.expected);
        } else if (QByteArrayView(c.problemStart) == "damaged" && !out.isEmpty()) {
            // What inflated before the damage, its length in its header.
            EXPECT_TRUE(out.startsWith("FWS"));
            EXPECT_LT(out.size(), plain.size());
        } else {
            EXPECT_TRUE(out.isEmpty());
        }
    }
}
