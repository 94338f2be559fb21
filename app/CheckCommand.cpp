// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CheckCommand.h"

#include "app/CheckPlayer.h"
#include "app/StartUp.h"
#include "check/CheckRun.h"

#include <QCoreApplication>
#include <cstdio>

namespace checkcommand {

// The arguments after the program's name are decoded with the local 8-bit encoding and parsed
// before the QCoreApplication exists.
int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const checkrun::Options options = checkrun::parse(arguments);
    QCoreApplication app(argc, argv);
    startup::installTranslations(app);
    checkrun::stopOnInterrupt();
    // With "--play", each book goes through checkplayer::playBook; otherwise an empty Player is
    // passed. The exit status is whatever run returns.
    return checkrun::run(options, stdout, stderr, options.play ? checkplayer::playBook : checkrun::Player());
}

} // namespace checkcommand
