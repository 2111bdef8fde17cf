// The program on a real X server (Xvfb): it starts with its main window where and as
// large as it should be, "&Close" ends it with exit code 0, and the source history is
// written beside the program; a file named on the command line opens, an error entry
// leads to its line, the problem keys go from line to line and to the statements of a
// line split at "!", and keys that scroll one text scroll the other.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

const char* const kMainTitle = "^8080-to-Z80 Translator Test Program  ver\\. 1\\.5\\.5 \\(build 363\\)$";

// An X server of the test's own (Xvfb, no window manager), the program copied into a
// temporary folder, and xdotool to drive it.
class Desktop : public ::testing::Test {
protected:
    // The size of the test's screen, as Xvfb takes it.
    virtual std::string ScreenSize() const { return "1280x1024"; }

    void SetUp() override {
        ASSERT_EQ(::access("/usr/bin/Xvfb", X_OK), 0) << "Xvfb is missing (bash scripts/test.sh installs it)";
        ASSERT_EQ(::access("/usr/bin/xdotool", X_OK), 0) << "xdotool is missing (bash scripts/test.sh installs it)";
        fs::copy_file(MNEMORA_GUI, dir / "mnemora");
        fs::permissions(dir / "mnemora", fs::perms::owner_all);
        // Xvfb finds a free display itself and writes its number once it takes clients;
        // a number chosen here could be taken in the meantime, or be free as a file but
        // taken as an abstract socket by a server in another file system.
        const fs::path number = dir / "display";
        test::WriteBytes(number, "");
        xserver = std::make_unique<test::BackgroundProcess>(
            "/bin/sh",
            std::vector<std::string>{"-c", "exec Xvfb -displayfd 3 -screen 0 \"$1\"x24 -nolisten tcp 3>\"$0\"",
                                     number.string(), ScreenSize()},
            std::vector<std::string>{}, dir / "xvfb.log");
        for (int i = 0; i < 3000 && xserver->Running(); ++i) {
            const std::string written = test::ReadBytes(number);
            if (written.find('\n') != std::string::npos) {
                display = ":" + Trim(written);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << test::ReadBytes(dir / "xvfb.log");
    }

    std::unique_ptr<test::BackgroundProcess> Start(const std::vector<std::string>& args) {
        // Its settings go to the test's folder, never to the user's.
        return std::make_unique<test::BackgroundProcess>(
            (dir / "mnemora").string(), args,
            std::vector<std::string>{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                     "XDG_CONFIG_HOME=" + (dir / "config").string()},
            dir / "mnemora.log");
    }

    // Why a window of the program did not appear: whether it still runs, and what it
    // printed.
    std::string Whereabouts(test::BackgroundProcess& program) {
        const int exitCode = program.Wait(0);
        return (exitCode < 0 ? "; the program is running" : "; the program ended with " + std::to_string(exitCode)) +
               ", having printed: " + test::ReadBytes(dir / "mnemora.log");
    }

    // Runs a command (xdotool, xclip) on the test's display. Without a window manager an
    // event that --sync waits for may never come (a focus the window has already), and a
    // busy program may not answer for the clipboard: no command waits longer than 10 s.
    test::ProcessResult OnDisplay(const std::string& command, const std::vector<std::string>& args) {
        std::vector<std::string> all = {"-c", "DISPLAY=" + display + " timeout 10 " + command + " \"$@\"", command};
        all.insert(all.end(), args.begin(), args.end());
        return test::RunProcess("/bin/sh", all);
    }
    test::ProcessResult Xdotool(const std::vector<std::string>& args) { return OnDisplay("xdotool", args); }

    // The first window whose title matches, once it is shown at `position` (when given);
    // a program built with the sanitizers on a busy machine may take half a minute.
    std::string WaitForWindow(const std::string& title, const std::string& position = {}) {
        std::string window;
        for (int i = 0; i < 600 && window.empty(); ++i) {
            window = Trim(Xdotool({"search", "--onlyvisible", "--name", title}).out);
            if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        window = window.substr(0, window.find('\n'));
        // A busy machine may show the window before it has its place.
        for (int i = 0; !window.empty() && !position.empty() && i < 100; ++i) {
            if (Xdotool({"getwindowgeometry", window}).out.find(position) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return window;
    }

    // Starts the program on prog.asm of the test's folder, presses F5 in its main window
    // and waits for the texts window, whose id goes to `texts`.
    void StartAndTranslate(std::unique_ptr<test::BackgroundProcess>& program, std::string& texts) {
        program = Start({(dir / "prog.asm").string()});
        const std::string main = WaitForWindow(kMainTitle, "Position: 0,0");
        ASSERT_FALSE(main.empty()) << "no main window appeared" << Whereabouts(*program);
        Xdotool({"windowfocus", "--sync", main});
        Xdotool({"key", "F5"});
        texts = WaitForWindow("^Source and Output Texts$");
        ASSERT_FALSE(texts.empty()) << "the translation was not shown" << Whereabouts(*program);
    }

    // A window's place and size on the screen, without its frame (xwininfo: xdotool
    // counts the frame's offset twice under a window manager).
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Place PlaceOf(const std::string& window) {
        const std::string about = OnDisplay("xwininfo", {"-id", window}).out;
        const auto number = [&](const std::string& label) {
            const auto at = about.find(label);
            EXPECT_NE(at, std::string::npos) << label << " in " << about;
            return at == std::string::npos ? 0 : std::atoi(about.c_str() + at + label.size());
        };
        return {number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                number("Height:")};
    }

    test::TempDir dir;
    std::string display;
    std::unique_ptr<test::BackgroundProcess> xserver;
};


TEST_F(Desktop, StartsOnAnXServerAndClosesWithCloseButton) {
    const auto program = Start({});
    const std::string window = WaitForWindow(kMainTitle, "Position: 0,0");
    ASSERT_FALSE(window.empty()) << "no main window appeared" << Whereabouts(*program);
    const std::string geometry = Xdotool({"getwindowgeometry", window}).out;
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 591x502"), std::string::npos) << geometry;

    // "&Close" sits in the status area: (207, 370) + (296, 90), 75 by 25.
    Xdotool({"mousemove", "--sync", std::to_string(207 + 296 + 37), std::to_string(370 + 90 + 12)});
    Xdotool({"click", "1"});
    EXPECT_EQ(program->Wait(10), 0);
    EXPECT_EQ(test::ReadBytes(dir / "Mnemora Source History.HistFile"), "");
}

// "mnemora FILE" opens FILE; F5 translates it; a double click on the error entry shows
// its line selected in the source text, which has the focus, and in the translation
// (each read back through the clipboard with Ctrl+C).
TEST_F(Desktop, AFileNamedOnTheCommandLineOpensAndAnErrorEntryLeadsToItsLine) {
    ASSERT_EQ(::access("/usr/bin/xclip", X_OK), 0) << "xclip is missing (bash scripts/test.sh installs it)";
    test::WriteBytes(dir / "prog.asm", "\tNOP\r\n\tMVI\tA,1\r\nLOOP:\tfoo\tbar\t;c\r\n\tRET\r\n");
    std::unique_ptr<test::BackgroundProcess> program;
    std::string texts;
    ASSERT_NO_FATAL_FAILURE(StartAndTranslate(program, texts));
    Xdotool({"windowmove", "--sync", texts, "620", "0"});  // off the main window's buttons

    // "Show Errors...": (207, 370) + (190, 90), 100 by 25.
    Xdotool({"mousemove", "--sync", std::to_string(207 + 190 + 50), std::to_string(370 + 90 + 12)});
    Xdotool({"click", "1"});
    const std::string list = WaitForWindow("^List of translation errors$");
    ASSERT_FALSE(list.empty()) << "no error list appeared";
    std::string where = Xdotool({"getwindowgeometry", list}).out;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(where.c_str() + where.find("Position: ") + 10, "%d,%d", &x, &y), 2) << where;
    Xdotool({"mousemove", "--sync", std::to_string(x + 60), std::to_string(y + 8)});  // the first entry
    Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});

    const auto clipboard = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return OnDisplay("xclip", {"-o", "-selection", "clipboard"}).out;
    };
    std::string source;
    for (int i = 0; i < 20 && source.empty(); ++i) {
        Xdotool({"key", "ctrl+c"});
        source = clipboard();
    }
    EXPECT_EQ(source, "LOOP:\tfoo\tbar\t;c");
    // Back to the translation, which comes before the source in the focus order.
    Xdotool({"key", "shift+Tab"});
    std::string translation;
    for (int i = 0; i < 20 && (translation.empty() || translation == source); ++i) {
        Xdotool({"key", "ctrl+c"});
        translation = clipboard();
    }
    EXPECT_EQ(translation, "LOOP:\tfoo\tbar\t\t\t; c");  // the comment laid out again
}

// The keys of daily work on a real X server: F8 and Shift+F8 go from problem to problem,
// Ctrl+E opens the error list, where Down and Enter lead to an entry's line; each line
// is read back through the clipboard from the source text, which has the focus.
TEST_F(Desktop, TheProblemKeysLeadFromLineToLine) {
    ASSERT_EQ(::access("/usr/bin/xclip", X_OK), 0) << "xclip is missing (bash scripts/test.sh installs it)";
    std::string program;
    for (int i = 0; i < 120; ++i)
        program += i == 30 ? "ONE:\tfoo\r\n" : i == 70 ? "TWO:\tbar\r\n" : i == 100 ? "THREE:\tbaz\r\n" : "\tNOP\r\n";
    test::WriteBytes(dir / "prog.asm", program);
    std::unique_ptr<test::BackgroundProcess> started;
    std::string texts;
    ASSERT_NO_FATAL_FAILURE(StartAndTranslate(started, texts));

    // Each step selects another line than the one before.
    std::string previous;
    const auto selectedAfter = [&](const std::vector<std::string>& keys) {
        std::string text;
        for (const std::string& key : keys) Xdotool({"key", "--delay", "100", key});
        for (int i = 0; i < 20 && (text.empty() || text == previous); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Xdotool({"key", "ctrl+c"});
            text = OnDisplay("xclip", {"-o", "-selection", "clipboard"}).out;
        }
        previous = text;
        return text;
    };
    EXPECT_EQ(selectedAfter({"F8"}), "ONE:\tfoo");
    EXPECT_EQ(selectedAfter({"F8"}), "TWO:\tbar");
    EXPECT_EQ(selectedAfter({"shift+F8"}), "ONE:\tfoo");
    EXPECT_EQ(selectedAfter({"shift+F8"}), "THREE:\tbaz");  // round from the first to the last
    Xdotool({"key", "ctrl+e"});
    const std::string list = WaitForWindow("^List of translation errors$");
    ASSERT_FALSE(list.empty()) << "Ctrl+E showed no error list";
    // A click on the first entry (there is no window manager to give the list the
    // focus), then Down and Enter lead to the second entry's line.
    const std::string where = Xdotool({"getwindowgeometry", list}).out;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(where.c_str() + where.find("Position: ") + 10, "%d,%d", &x, &y), 2) << where;
    Xdotool({"mousemove", "--sync", std::to_string(x + 60), std::to_string(y + 8)});
    Xdotool({"click", "1"});
    EXPECT_EQ(selectedAfter({"Down", "Return"}), "TWO:\tbar");
}

// With extended syntax and verification (as the settings file keeps them), F8 leads to
// the statements of a line split at "!" that have entries, each selected in the
// translation: the one no row translates, then the one that cannot be verified.
TEST_F(Desktop, TheProblemKeysLeadToTheStatementsOfASplitLine) {
    ASSERT_EQ(::access("/usr/bin/xclip", X_OK), 0) << "xclip is missing (bash scripts/test.sh installs it)";
    fs::create_directories(dir / "config/z80mnemora");
    test::WriteBytes(dir / "config/z80mnemora/mnemora.conf", "[options]\nextendedSyntax=true\nverify=true\n");
    test::WriteBytes(dir / "prog.asm", "\tNOP\r\n\tMOV\tA,M ! FOO ! DCX\r\n\tRET\r\n");
    std::unique_ptr<test::BackgroundProcess> started;
    std::string texts;
    ASSERT_NO_FATAL_FAILURE(StartAndTranslate(started, texts));
    // F8 gives the source the focus; Shift+Tab goes back to the translation, whose
    // selection is read.
    std::string previous;
    const auto translationSelectedAfterF8 = [&] {
        std::string text;
        Xdotool({"key", "--delay", "100", "F8", "shift+Tab"});
        for (int i = 0; i < 20 && (text.empty() || text == previous); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Xdotool({"key", "ctrl+c"});
            text = OnDisplay("xclip", {"-o", "-selection", "clipboard"}).out;
        }
        previous = text;
        return text;
    };
    EXPECT_EQ(translationSelectedAfterF8(), "\tFOO");
    EXPECT_EQ(translationSelectedAfterF8(), "\tdec\tbc");
    EXPECT_EQ(translationSelectedAfterF8(), "\tFOO");  // round to the first
}

// Keys that scroll the translation scroll the source with it: Ctrl+End and Ctrl+Home
// in the translation take the source to its end and back to its start, and Page Down
// moves both, as the first line of the source shows when read through the clipboard.
TEST_F(Desktop, KeysThatScrollTheTranslationScrollTheSource) {
    ASSERT_EQ(::access("/usr/bin/xclip", X_OK), 0) << "xclip is missing (bash scripts/test.sh installs it)";
    std::string program;
    for (int i = 0; i < 500; ++i) program += "\tMVI\tA," + std::to_string(i) + "\r\n";
    test::WriteBytes(dir / "prog.asm", program);
    std::unique_ptr<test::BackgroundProcess> started;
    std::string texts;
    ASSERT_NO_FATAL_FAILURE(StartAndTranslate(started, texts));
    Xdotool({"windowmove", "--sync", texts, "600", "0"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Below the panes' headings, a little in from the left edge of each pane.
    const std::string sourceX = "680", translationX = std::to_string(600 + 1027 / 2 + 80), firstLineY = "52";
    // The source line at the top of the source pane: a click there, the line selected
    // with the keys and copied (each reading differs from the one before); then the
    // translation gets the keys again. The pointer always moves, as --sync waits for it.
    std::string lastRead;
    const auto topSourceLine = [&] {
        Xdotool({"mousemove", "--sync", sourceX, firstLineY});
        Xdotool({"click", "1"});
        Xdotool({"key", "--delay", "50", "Home", "shift+End", "ctrl+c"});
        std::string line;
        for (int i = 0; i < 20 && (line.empty() || line == lastRead); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            line = OnDisplay("xclip", {"-o", "-selection", "clipboard"}).out;
        }
        lastRead = line;
        Xdotool({"mousemove", "--sync", translationX, firstLineY});
        Xdotool({"click", "1"});
        return line;
    };
    Xdotool({"mousemove", "--sync", translationX, firstLineY});
    Xdotool({"click", "1"});
    Xdotool({"key", "ctrl+End"});
    const std::string atEnd = topSourceLine();
    ASSERT_EQ(atEnd.rfind("\tMVI\tA,", 0), 0u) << atEnd;
    EXPECT_GT(std::stoi(atEnd.substr(7)), 420) << atEnd;  // the end of the source is in view
    Xdotool({"key", "ctrl+Home"});
    EXPECT_EQ(topSourceLine(), "\tMVI\tA,0");
    Xdotool({"key", "--delay", "50", "Next", "Next"});
    const std::string paged = topSourceLine();
    ASSERT_EQ(paged.rfind("\tMVI\tA,", 0), 0u) << paged;
    EXPECT_GT(std::stoi(paged.substr(7)), 20) << paged;
}

// The windows on screens of common sizes, framed by a window manager (openbox), which
// frames a window only after it is shown: the texts open whole on the screen, title
// bar included, at the screen's right edge (too wide for 80 columns a text beside the
// main window), below the main window where the screen is high enough; the error list
// opens whole on the screen and, where the screen has room, above the texts.
class DesktopOnScreen : public Desktop, public ::testing::WithParamInterface<const char*> {
protected:
    std::string ScreenSize() const override { return GetParam(); }
};

TEST_P(DesktopOnScreen, TheWindowsOpenWholeOnTheScreenWithTheirFrames) {
    ASSERT_EQ(::access("/usr/bin/openbox", X_OK), 0) << "openbox is missing (bash scripts/test.sh installs it)";
    ASSERT_EQ(::access("/usr/bin/xwininfo", X_OK), 0) << "xwininfo is missing (bash scripts/test.sh installs it)";
    int screenWidth = 0, screenHeight = 0;
    ASSERT_EQ(std::sscanf(GetParam(), "%dx%d", &screenWidth, &screenHeight), 2);
    test::BackgroundProcess manager("/usr/bin/openbox", {}, {"DISPLAY=" + display}, dir / "openbox.log");
    for (int i = 0; i < 100 && Trim(OnDisplay("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out).find("window id") ==
                                   std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string program;
    for (int i = 0; i < 200; ++i) program += i == 150 ? "\tFOO\r\n" : "\tMVI\tA," + std::to_string(i) + "\r\n";
    test::WriteBytes(dir / "prog.asm", program);
    const auto started = Start({(dir / "prog.asm").string()});
    const std::string main = WaitForWindow(kMainTitle);
    ASSERT_FALSE(main.empty()) << "no main window appeared" << Whereabouts(*started);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Xdotool({"windowfocus", "--sync", main});
    Xdotool({"key", "F5"});
    const std::string texts = WaitForWindow("^Source and Output Texts$");
    ASSERT_FALSE(texts.empty()) << "the translation was not shown" << Whereabouts(*started);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Place first = PlaceOf(main), second = PlaceOf(texts);
    // The title bar stands above the client area, on the screen.
    EXPECT_GE(second.y, first.y) << second.y;
    EXPECT_LE(second.y + second.height, screenHeight) << second.y << "+" << second.height;
    EXPECT_GE(second.x, 0);
    EXPECT_GE(second.x + second.width, screenWidth - 8);
    EXPECT_LE(second.x + second.width, screenWidth);
    if (screenHeight >= 1080) {
        EXPECT_GT(second.y, first.y + first.height);
    }

    Xdotool({"windowfocus", "--sync", texts});
    Xdotool({"key", "ctrl+e"});
    const std::string list = WaitForWindow("^List of translation errors$");
    ASSERT_FALSE(list.empty()) << "Ctrl+E showed no error list";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Place third = PlaceOf(list);
    EXPECT_GE(third.y, first.y);
    EXPECT_LE(third.y + third.height, screenHeight);
    // The texts start under their 41-pixel headings.
    if (screenHeight >= 1080) {
        EXPECT_LE(third.y + third.height, second.y + 41);
    }
}

INSTANTIATE_TEST_SUITE_P(CommonSizes, DesktopOnScreen, ::testing::Values("1366x768", "1920x1080"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).replace(std::string(info.param).find('x'), 1, "by");
                         });

}  // namespace
}  // namespace mnemora
