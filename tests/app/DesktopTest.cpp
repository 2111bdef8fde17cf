// The program on a real X server (Xvfb): it starts with its main window where and as
// large as it should be, "&Close" ends it with exit code 0, and the source history is
// written beside the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "support/Process.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

TEST(Desktop, StartsOnAnXServerAndClosesWithCloseButton) {
    ASSERT_EQ(::access("/usr/bin/Xvfb", X_OK), 0) << "Xvfb is missing (bash scripts/test.sh installs it)";
    ASSERT_EQ(::access("/usr/bin/xdotool", X_OK), 0) << "xdotool is missing (bash scripts/test.sh installs it)";
    test::TempDir dir;
    fs::copy_file(MNEMORA_GUI, dir / "mnemora");
    fs::permissions(dir / "mnemora", fs::perms::owner_all);

    int number = 90 + static_cast<int>(::getpid() % 400);
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    const std::string display = ":" + std::to_string(number);
    test::BackgroundProcess xserver("Xvfb", {display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    for (int i = 0; i < 500 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string displayVariable = "DISPLAY=" + display;

    test::BackgroundProcess program((dir / "mnemora").string(), {"ignored-argument.asm"},
                                    {displayVariable, "QT_QPA_PLATFORM=xcb"});
    const auto xdotool = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all = {"-c", "DISPLAY=" + display + " xdotool \"$@\"", "xdotool"};
        all.insert(all.end(), args.begin(), args.end());
        return test::RunProcess("/bin/sh", all);
    };
    std::string window;
    for (int i = 0; i < 200 && window.empty(); ++i) {
        window = Trim(xdotool({"search", "--onlyvisible", "--name", "^8080-to-Z80 Translator Test Program  ver\\. 1\\.5\\.5 \\(build 363\\)$"}).out);
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(window.empty()) << "no main window appeared";
    window = window.substr(0, window.find('\n'));

    // A busy machine may show the window before it has its place and size.
    std::string geometry;
    for (int i = 0; i < 100; ++i) {
        geometry = xdotool({"getwindowgeometry", window}).out;
        if (geometry.find("Position: 0,0") != std::string::npos && geometry.find("591x502") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 591x502"), std::string::npos) << geometry;

    // "&Close" sits in the status area: (207, 370) + (296, 90), 75 by 25.
    xdotool({"mousemove", "--sync", std::to_string(207 + 296 + 37), std::to_string(370 + 90 + 12)});
    xdotool({"click", "1"});
    EXPECT_EQ(program.Wait(10), 0);
    EXPECT_EQ(test::ReadBytes(dir / "Mnemora Source History.HistFile"), "Select (or open) a source file...\r\n");
}

}  // namespace
}  // namespace mnemora
