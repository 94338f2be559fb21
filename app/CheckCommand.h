// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "qorv-viewer --check PATH…": the book check (check/) as the program's command. The check reads the
// books with a QCoreApplication alone, so it runs without a display; "--play" also plays each movie for a
// moment in an unseen player, which needs the web engine and so the GUI application (QT_QPA_PLATFORM=
// offscreen where there is no display).
namespace checkcommand {

int main(int argc, char** argv);

} // namespace checkcommand
