// Writes the movies the player figures use into a folder, so that the viewer and the reference page in a
// browser play the very same files: quiet.swf (sends "ready" from its first frame and stops) and
// burst.swf (sends "start", 1000 times "big" with 50 KB, then "done").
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
    save(burstMovie(kBurst, kBigArgumentSize), folder + "/burst.swf");
    return 0;
}
