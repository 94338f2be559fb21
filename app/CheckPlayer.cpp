// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CheckPlayer.h"

#include "app/StartUp.h"

#include <QApplication>

namespace checkplayer {

int run(int argc, char** argv, const checkrun::Options& options) {
    QApplication app(argc, argv);
    startup::installTranslations(app);
    checkrun::stopOnInterrupt();
    return checkrun::run(options, stdout, stderr);
}

} // namespace checkplayer
