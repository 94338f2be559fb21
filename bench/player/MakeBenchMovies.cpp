// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the movies the player figures use into a folder, so that the viewer and the reference page in a
// browser play the very same files: quiet.swf (sends "ready" from its first frame and stops), burst.swf
// (two rounds, one a frame, of "start", 1000 times "big" with a distinct 50 KB text, "done"), and
// popper.swf (sends "ready", and 5 s later opens _Page_img/contents/popup.swf, a quiet.swf, in a pop-up;
// the viewer finds it there when its current folder is FOLDER).
// Usage: qorv_bench_movies FOLDER
#include "PlayerFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    using namespace playerfixtures;
    save(quietMovie(), folder + "/quiet.swf");
    save(burstMovie(kBurst, kBigArgumentSize, 2), folder + "/burst.swf");
    save(popUpMovie(QStringLiteral("popup.swf@@@@@@50@@@Pop-up"), 5000), folder + "/popper.swf");
    save(quietMovie(), folder + "/_Page_img/contents/popup.swf");
    return 0;
}
