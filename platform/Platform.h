// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class AudioCapture;
class DebugOutput;
class Drives;
class Environment;
class Registry;
class Shell;

// The operating system's implementations of the seams the logic is written against. Each OS folder
// provides these; CMake picks the folder.
namespace platform {

std::unique_ptr<DebugOutput> makeDebugOutput();
std::unique_ptr<Environment> makeEnvironment(); // from the running application object
std::unique_ptr<Drives> makeDrives();
std::unique_ptr<Shell> makeShell();
std::unique_ptr<Registry> makeRegistry();
std::unique_ptr<AudioCapture> makeAudioCapture();

// Whether the machine has a graphics card the programs may draw with (not a virtual machine's display or a
// bare X server); without one, OpenGL runs on the driver's software rasteriser.
bool hasGraphicsCard();

// The program's own folder among the reader's data ($XDG_DATA_HOME/qorv, by default ~/.local/share/qorv).
QString dataFolder();

} // namespace platform
