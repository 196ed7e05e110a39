// The programs and the display: a window demanded where none can open, and,
// under a virtual X server, the window closed or the program signalled while
// it waits, and standard streams that are closed while a window is open.
// The X cases are skipped where Xvfb or the X11 headers are missing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo_programs.h"
#include "png_reader.h"
#include "robustness_child.h"
#include "temp_dir.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#define ROBUSTNESS_HAVE_XLIB 1
#endif

namespace {

using robustness::Child;
using robustness::ChildOptions;
using robustness::ChildResult;
using robustness::Stream;

// A program asked for a window, with the font, a snapshot and an open
// standard input that nobody types into. The window libraries keep some
// allocations until exit, which the leak check of a sanitizer build would
// count against the program.
ChildOptions WithWindow(const DemoProgram& program, const TempDir& dir, const std::string& display) {
  std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
  ChildOptions options;
  options.argv = {program.path};
  options.directory = dir.path();
  options.env = {{"RASTER_DISPLAY", "window"},   {"DISPLAY", display},
                 {"RASTER_SNAPSHOT", "screen.png"}, {"RASTER_BENCH_PASS", "1"},
                 {"ASAN_OPTIONS", "detect_leaks=0"}};
  options.unset = {"WAYLAND_DISPLAY"};
  return options;
}

using Entries = std::vector<std::string>;

}  // namespace

TEST(DisplayProcess, ADemandedWindowWithoutADisplayIsAClearErrorInEveryProgram) {
  struct Case {
    const char* name;
    bool set;
    const char* display;
  };
  // No X server listens on display 1999: nothing in these tests starts one there.
  const std::vector<Case> cases = {{"DISPLAY unset", false, ""}, {"DISPLAY without a server", true, ":1999"}};
  for (const DemoProgram& program : kDemoPrograms)
    for (const Case& c : cases) {
      TempDir dir;
      ChildOptions options = WithWindow(program, dir, c.display);
      if (!c.set) options.unset.push_back("DISPLAY");
      options.in = Stream::Path("/dev/null", O_RDONLY);
      const ChildResult run = Child(options).Wait();
      EXPECT_EQ(run.status, 1) << program.name << ", " << c.name;
      EXPECT_EQ(run.err.rfind(std::string(program.name) + ": RASTER_DISPLAY=window, but no window can be opened: ", 0),
                0u)
          << program.name << ", " << c.name << ": " << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
      EXPECT_EQ(run.out, "") << program.name << ", " << c.name;
      // A snapshot of the blank screen at exit, or none; never a partial one.
      const Entries entries = robustness::FolderEntries(dir.path());
      EXPECT_TRUE(entries == Entries{"font.ftb"} || entries == (Entries{"font.ftb", "screen.png"}))
          << program.name << ", " << c.name;
    }
}

#if ROBUSTNESS_HAVE_XLIB

namespace {

// Xvfb on a display number it chooses itself, stopped with the test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ready[2];
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe(ready) != 0) return;
    ChildOptions options;
    // -noreset: a server that resets when its last client leaves refuses
    // the clients that connect meanwhile.
    options.argv = {"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-noreset", "-screen", "0",
                    "800x600x24", "-nolisten", "tcp"};
    options.in = Stream::Path("/dev/null", O_RDONLY);
    options.out = options.err = Stream::Path("/dev/null", O_WRONLY);
    server_ = std::make_unique<Child>(options);
    ::close(ready[1]);
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (server_ == nullptr) return;
    server_->Signal(SIGCONT);  // a stopped server would not act on the next
    server_->Signal(SIGTERM);
    server_->Wait();
  }
  [[nodiscard]] const std::string& Name() const { return name_; }  // empty when none started
  // Sends the server a signal: SIGKILL ends it, SIGSTOP makes it stop answering.
  bool Signal(int signal_number) const { return server_ != nullptr && server_->Signal(signal_number); }

 private:
  std::unique_ptr<Child> server_;
  std::string name_;
};

// A client of the X server through libX11, loaded at run time so that the
// test runner does not link it: finds a top-level window by its title and
// asks it to close as a window manager's close button does.
class XClient {
 public:
  explicit XClient(const std::string& display) {
    library_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr || !Load()) return;
    // A window may go between the listing and the question about its name;
    // the default handler would end the test on that error.
    set_error_handler_([](Display*, XErrorEvent*) { return 0; });
    display_ = open_(display.c_str());
  }
  ~XClient() {
    if (display_ != nullptr) close_display_(display_);
    if (library_ != nullptr) ::dlclose(library_);
  }
  [[nodiscard]] bool Connected() const { return display_ != nullptr; }

  // The top-level window titled title, or 0.
  Window Find(const std::string& title) {
    sync_(display_, False);
    Window root = default_root_(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (query_tree_(display_, root, &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned k = 0; k < count && found == 0; ++k) {
      char* name = nullptr;
      if (fetch_name_(display_, children[k], &name) != 0 && name != nullptr) {
        if (title == name) found = children[k];
        free_(name);
      }
    }
    if (children != nullptr) free_(children);
    return found;
  }

  // WM_DELETE_WINDOW, the request to close.
  void AskToClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = intern_(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(intern_(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    send_event_(display_, window, False, NoEventMask, &event);
    sync_(display_, False);
  }

  // Destroys window, as another client may.
  void Destroy(Window window) {
    destroy_window_(display_, window);
    sync_(display_, False);
  }

  // Makes the server close the connection of the client that owns window.
  void KillClientOf(Window window) {
    kill_client_(display_, window);
    sync_(display_, False);
  }

 private:
  template <typename F>
  bool Symbol(F& function, const char* name) {
    function = reinterpret_cast<F>(::dlsym(library_, name));
    return function != nullptr;
  }
  bool Load() {
    return Symbol(open_, "XOpenDisplay") && Symbol(close_display_, "XCloseDisplay") &&
           Symbol(default_root_, "XDefaultRootWindow") && Symbol(query_tree_, "XQueryTree") &&
           Symbol(fetch_name_, "XFetchName") && Symbol(free_, "XFree") && Symbol(intern_, "XInternAtom") &&
           Symbol(send_event_, "XSendEvent") && Symbol(sync_, "XSync") &&
           Symbol(set_error_handler_, "XSetErrorHandler") && Symbol(kill_client_, "XKillClient") &&
           Symbol(destroy_window_, "XDestroyWindow");
  }

  void* library_ = nullptr;
  Display* display_ = nullptr;
  decltype(&::XOpenDisplay) open_ = nullptr;
  decltype(&::XCloseDisplay) close_display_ = nullptr;
  decltype(&::XDefaultRootWindow) default_root_ = nullptr;
  decltype(&::XQueryTree) query_tree_ = nullptr;
  decltype(&::XFetchName) fetch_name_ = nullptr;
  decltype(&::XFree) free_ = nullptr;
  decltype(&::XInternAtom) intern_ = nullptr;
  decltype(&::XSendEvent) send_event_ = nullptr;
  decltype(&::XSync) sync_ = nullptr;
  decltype(&::XSetErrorHandler) set_error_handler_ = nullptr;
  decltype(&::XKillClient) kill_client_ = nullptr;
  decltype(&::XDestroyWindow) destroy_window_ = nullptr;
};

// The virtual display with a client on it, or a reason to skip.
class WindowProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<VirtualDisplay>();
    if (server_->Name().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    client_ = std::make_unique<XClient>(server_->Name());
    if (!client_->Connected()) GTEST_SKIP() << "libX11 cannot be loaded or cannot connect";
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
  }

  // Waits for the program's window and returns it; 0 if the program ended
  // first (as one built without window support does).
  Window WindowOf(const DemoProgram& program, const Child& child) {
    Window window = 0;
    robustness::Eventually([&] {
      window = client_->Find(program.name);
      return window != 0 || !robustness::Running(child.Pid());
    });
    return window;
  }
  // Waits for the program's window, then a moment more, so that the program
  // has shown its first frame and waits for input: a display that goes away
  // while the window is still being set up is another case.
  Window SettledWindowOf(const DemoProgram& program, const Child& child) {
    const Window window = WindowOf(program, child);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return window;
  }
  bool WindowGoes(const DemoProgram& program) {
    return robustness::Eventually([&] { return client_->Find(program.name) == 0; });
  }

  std::unique_ptr<VirtualDisplay> server_;
  std::unique_ptr<XClient> client_;
};

}  // namespace

TEST_F(WindowProcess, ClosedWhileTheProgramWaitsItEndsNormallyWithItsSnapshot) {
  for (const DemoProgram& program : kStripePrograms) {
    TempDir dir;
    Child child(WithWindow(program, dir, server_->Name()));
    const Window window = SettledWindowOf(program, child);
    ASSERT_NE(window, 0u) << program.name << ": " << child.Wait().err;
    client_->AskToClose(window);
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 0) << program.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << program.name;
    EXPECT_TRUE(WindowGoes(program)) << program.name;
    RgbImage screen;
    ASSERT_TRUE(ReadRgbPng("screen.png", screen)) << program.name;
    const bool rows = program.rows;
    EXPECT_EQ(screen.At(0, 0), rows ? kStripeGreen : kStripeBlue) << program.name;
    EXPECT_EQ(screen.At(rows ? 0 : 1, rows ? 1 : 0), kStripeWhite) << program.name;
    EXPECT_EQ(screen.At(639, 479), kStripeWhite) << program.name;
    EXPECT_EQ(robustness::FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"})) << program.name;
  }
}

// A display that goes away while the program waits, by the server's end or
// by the server closing the program's connection, ends the program at once:
// one line, exit code 1, the snapshot whole, no further call into the dead
// connection (which used to spin for ever).
TEST_F(WindowProcess, ALostDisplayEndsTheProgramAtOnceWithItsSnapshot) {
  for (const bool server_ends : {false, true}) {
    // The server of the first case stays; the second case ends it.
    TempDir dir;
    Child child(WithWindow(kColumnsProgram, dir, server_->Name()));
    const Window window = SettledWindowOf(kColumnsProgram, child);
    ASSERT_NE(window, 0u) << child.Wait().err;
    if (server_ends) {
      client_.reset();
      ASSERT_TRUE(server_->Signal(SIGKILL));
    } else {
      client_->KillClientOf(window);
    }
    // Standard input stays open meanwhile: its end would end the wait too.
    EXPECT_TRUE(robustness::Eventually([&] { return !robustness::Running(child.Pid()); }, std::chrono::seconds(10)));
    const ChildResult run = child.Wait();
    const char* how = server_ends ? "server ended" : "connection closed";
    EXPECT_EQ(run.status, 1) << how;
    EXPECT_EQ(run.err, "rasterdemo-columns: the display was lost: the connection to the X server broke\n") << how;
    RgbImage screen;
    ASSERT_TRUE(ReadRgbPng("screen.png", screen)) << how;
    EXPECT_EQ(screen.At(0, 0), kStripeBlue) << how;
    EXPECT_EQ(screen.At(639, 479), kStripeWhite) << how;
    EXPECT_EQ(robustness::FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"})) << how;
  }
}

// A server that accepts connections and never answers (stopped) is given up
// after a few seconds: at the start, auto falls back to headless and a
// demanded window is the usual error; at the end, the window is left open
// and the program ends as it would have.
TEST_F(WindowProcess, AServerThatStopsAnsweringIsGivenUpAfterAFewSeconds) {
  const std::string stopped = "the X server " + server_->Name() + " does not answer";
  {
    TempDir dir;
    Child child(WithWindow(kColumnsProgram, dir, server_->Name()));
    ASSERT_NE(SettledWindowOf(kColumnsProgram, child), 0u) << child.Wait().err;
    client_.reset();  // the test's own connection would wait for the server too
    ASSERT_TRUE(server_->Signal(SIGSTOP));
    ASSERT_TRUE(child.Type("\n"));
    const ChildResult run = child.Wait(std::chrono::seconds(20));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "rasterdemo-columns: " + stopped + "; the window is left open\n");
    EXPECT_EQ(robustness::FolderEntries(dir.path()), (Entries{"font.ftb", "screen.png"}));
  }
  struct Case {
    const char* display;
    int status;
    std::string err;
    Entries left;
  };
  const std::vector<Case> cases = {
      {"auto", 0, "", {"font.ftb", "screen.png"}},
      {"window", 1, "rasterdemo-columns: RASTER_DISPLAY=window, but no window can be opened: " + stopped + "\n",
       {"font.ftb"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ChildOptions options = WithWindow(kColumnsProgram, dir, server_->Name());
    for (auto& [name, value] : options.env)
      if (name == "RASTER_DISPLAY") value = c.display;
    Child child(options);
    ASSERT_TRUE(child.Type("\n"));
    const ChildResult run = child.Wait(std::chrono::seconds(20));
    EXPECT_EQ(run.status, c.status) << c.display;
    EXPECT_EQ(run.err, c.err) << c.display;
    EXPECT_EQ(robustness::FolderEntries(dir.path()), c.left) << c.display;
  }
}

#ifdef RASTER_INPUT_PROBE

namespace {

const DemoProgram kProbe = {"input_probe", RASTER_INPUT_PROBE, false};

ChildOptions ProbeWithWindow(const std::vector<std::string>& arguments, const TempDir& dir,
                             const std::string& display) {
  ChildOptions options = WithWindow(kProbe, dir, display);
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  return options;
}

}  // namespace

// The close button switches the monitor off: the program ends at once, in
// whatever it waits for, with exit code 0; a program that handles closing
// itself sees the request instead, as the end of its input.
TEST_F(WindowProcess, TheCloseButtonEndsTheProgramOrIsSeenByOneThatHandlesIt) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"keys", "5"}, ""},
      {{"animate"}, ""},
      {{"line"}, ""},
      {{"--handle-close", "keys", "5"}, "none\nclose requested\n"},
      {{"--handle-close", "animate"}, "close requested\n"},
      {{"--handle-close", "line"}, "line \nclose requested\n"},
  };
  for (const Case& c : cases) {
    const std::string what = testing::PrintToString(c.arguments);
    TempDir dir;
    Child child(ProbeWithWindow(c.arguments, dir, server_->Name()));
    const Window window = SettledWindowOf(kProbe, child);
    ASSERT_NE(window, 0u) << what << ": " << child.Wait().err;
    client_->AskToClose(window);
    // Standard input stays open: the close alone must end the wait. (How
    // soon is not judged here: a loaded machine may not run the program for
    // a while.)
    EXPECT_TRUE(robustness::Eventually([&] { return !robustness::Running(child.Pid()); })) << what;
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << what;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_TRUE(WindowGoes(kProbe)) << what;
  }
}

// A window that another client destroys ends the program as the close
// button does, without an X error report.
TEST_F(WindowProcess, AWindowDestroyedByAnotherClientEndsTheProgramQuietly) {
  TempDir dir;
  Child child(ProbeWithWindow({"keys", "5"}, dir, server_->Name()));
  const Window window = SettledWindowOf(kProbe, child);
  ASSERT_NE(window, 0u) << child.Wait().err;
  client_->Destroy(window);
  EXPECT_TRUE(robustness::Eventually([&] { return !robustness::Running(child.Pid()); }));
  const ChildResult run = child.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

#endif  // RASTER_INPUT_PROBE

// A signal in graphics mode ends the program by that signal; no snapshot is
// written from a signal, so none is left, half-written or whole, and the
// window goes with the program.
TEST_F(WindowProcess, ASignalWhileTheWindowIsShownEndsTheProgramAndTheWindow) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    TempDir dir;
    Child child(WithWindow(kColumnsProgram, dir, server_->Name()));
    ASSERT_NE(WindowOf(kColumnsProgram, child), 0u) << child.Wait().err;
    ASSERT_TRUE(child.Signal(signal_number));
    const ChildResult run = child.Wait();
    EXPECT_EQ(run.status, 128 + signal_number) << run.err;
    EXPECT_TRUE(WindowGoes(kColumnsProgram)) << "signal " << signal_number;
    EXPECT_EQ(robustness::FolderEntries(dir.path()), Entries{"font.ftb"}) << "signal " << signal_number;
  }
}

// The window's connection must not take the number of a closed standard
// stream: standard input closed is a failed read (100) and the bench
// program's standard output closed a failed write (101), as without a window.
TEST_F(WindowProcess, ClosedStandardStreamsStayFailedReadsAndWritesBesideTheWindow) {
  struct Case {
    DemoProgram program;
    bool input_closed;
    int status;
    const char* report;
  };
  const std::vector<Case> cases = {
      {kColumnsProgram, true, 100, "run-time error 100: cannot read standard input: Bad file descriptor\n"},
      {kBenchProgram, false, 101, "run-time error 101: cannot write standard output: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ChildOptions options = WithWindow(c.program, dir, server_->Name());
    (c.input_closed ? options.in : options.out) = Stream::Closed();
    const ChildResult run = Child(options).Wait(std::chrono::seconds(30));
    EXPECT_EQ(run.status, c.status) << c.program.name << ": " << run.err;
    EXPECT_EQ(run.err, std::string(c.program.name) + ": " + c.report) << c.program.name;
  }
}

#endif  // ROBUSTNESS_HAVE_XLIB

TEST(DisplayProcess, ADemandedTerminalWhereStandardOutputIsNoneIsAClearError) {
  for (const DemoProgram& program : kStripePrograms) {
    TempDir dir;
    std::filesystem::copy_file(RASTER_FONT_FILE, dir.path() / "font.ftb");
    ChildOptions options;
    options.argv = {program.path};
    options.directory = dir.path();
    options.env = {{"RASTER_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}};
    options.in = Stream::Path("/dev/null", O_RDONLY);
    const ChildResult run = Child(options).Wait();
    EXPECT_EQ(run.status, 1) << program.name;
    EXPECT_EQ(run.err, std::string(program.name) +
                           ": RASTER_DISPLAY=terminal, but the terminal cannot show the screen: standard output is "
                           "not a terminal\n");
    EXPECT_EQ(run.out, "") << program.name;
  }
}
