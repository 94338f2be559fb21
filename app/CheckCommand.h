// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "qorv-viewer --check PATH…": the book check (check/) as the program's command. The check reads the
// books with a QCoreApplication alone, so it runs without a display; "--play" also plays each book for a
// moment in an unseen player, a process of its own (app/CheckPlayer), on QT_QPA_PLATFORM=offscreen where
// there is no display.
namespace checkcommand {

int main(int argc, char** argv);

} // namespace checkcommand
