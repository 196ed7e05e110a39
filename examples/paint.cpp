// A small paint program: the mouse draws (left button in the colour, right
// button in the background), the arrow keys draw a line from the pen's
// place as on a sketching toy (with Ctrl, eight pixels a step), F1 to F10
// choose the colour (with a click, higher for each colour), C clears the
// canvas (with a hiss), and Esc or the window's close button ends it. It
// reads the event queue (WaitEvent), so it sleeps while nothing happens and
// sees every click. Run it where font.ftb is in the current directory.
//
// Keys can come from the terminal or from standard input too, so
//   printf '\e[C\e[C\e[B\e' | RASTER_DISPLAY=headless RASTER_SNAPSHOT=p.png ./raster-paint
// draws without a window and leaves the picture in p.png.
#include <raster/raster.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace g = graphics;
namespace scan = services::scan;

namespace {

// The canvas lies below the two rows of text at the top.
constexpr int32_t kCanvasTop = 2 * g::kCellHeight;

// F1 to F10: the colours, as channels of 0 to 31.
constexpr std::array<std::array<int32_t, 3>, 10> kPalette = {{{31, 31, 31},
                                                              {31, 0, 0},
                                                              {31, 20, 0},
                                                              {31, 31, 0},
                                                              {0, 28, 0},
                                                              {0, 28, 28},
                                                              {0, 8, 31},
                                                              {20, 0, 28},
                                                              {31, 12, 20},
                                                              {12, 12, 12}}};

struct Painter {
  int32_t pen_x = 320;
  int32_t pen_y = 250;
  size_t colour = 0;
  int32_t last_x = -1;  // the mouse's last place while a button is held
  int32_t last_y = -1;
  bool done = false;
};

void set_colour(size_t k) { g::SetColor(kPalette[k][0], kPalette[k][1], kPalette[k][2]); }

// The canvas is a viewport of its own, so nothing drawn there reaches the text.
void use_canvas() { g::SetViewport(0, kCanvasTop, 639, 479); }

void clear_canvas() {
  use_canvas();
  g::SetColor(0, 0, 0);
  for (int32_t y = kCanvasTop; y <= 479; ++y) g::DrawHLine(y, 0, 639);
}

void draw_status(const Painter& p) {
  g::TextBackground(4, 4, 8);
  g::TextColor(31, 31, 31);
  g::GotoXY(1, 1);
  g::WriteSF(" Mouse draws, arrows move the pen, F1-F10 colour, C clears, Esc ends.", -80);
  g::GotoXY(1, 2);
  g::WriteSF(" Colour:", -80);
  // A swatch of the colour after the label, in the row's cells 10 to 14.
  set_colour(p.colour);
  for (int32_t y = g::kCellHeight + 3; y < 2 * g::kCellHeight - 3; ++y) g::DrawHLine(y, 9 * 8, 14 * 8 - 1);
}

// Arrows: a line from the pen to its new place, clipped to the canvas.
void move_pen(Painter& p, int32_t dx, int32_t dy) {
  const int32_t x = std::clamp(p.pen_x + dx, 0, 639);
  const int32_t y = std::clamp(p.pen_y + dy, kCanvasTop, 479);
  use_canvas();
  set_colour(p.colour);
  g::Line(p.pen_x, p.pen_y - kCanvasTop, x, y - kCanvasTop);
  p.pen_x = x;
  p.pen_y = y;
}

// A short square click, a fifth higher for each colour up the row.
void click(size_t colour) {
  const double hz = 330.0 * std::pow(1.5, static_cast<double>(colour) / 2);
  static_cast<void>(services::PlayTone({services::Wave::kSquare, hz, 0.25, {1, 25, 0.0, 0}, 26}, {0.3}));
}

// A burst of noise that fades in a tenth of a second.
void hiss() {
  static_cast<void>(services::PlayTone({services::Wave::kNoise, 12'000, 0.5, {0, 100, 0.0, 0}, 100}, {0.2}));
}

// The BIOS gives the arrows with Ctrl codes of their own.
constexpr uint8_t kControlLeft = 0x73, kControlRight = 0x74, kControlUp = 0x8D, kControlDown = 0x91;

void take_key(Painter& p, services::Key key) {
  if (key == services::kNoKey || key.scan == scan::kEscape) p.done = true;
  if (key.scan == scan::kLeft || key.scan == kControlLeft) move_pen(p, key.scan == scan::kLeft ? -1 : -8, 0);
  if (key.scan == scan::kRight || key.scan == kControlRight) move_pen(p, key.scan == scan::kRight ? 1 : 8, 0);
  if (key.scan == scan::kUp || key.scan == kControlUp) move_pen(p, 0, key.scan == scan::kUp ? -1 : -8);
  if (key.scan == scan::kDown || key.scan == kControlDown) move_pen(p, 0, key.scan == scan::kDown ? 1 : 8);
  if (key.scan >= scan::kF1 && key.scan <= scan::kF10) {
    p.colour = key.scan - scan::kF1;
    click(p.colour);
  }
  if (key.scan == scan::kC) {
    clear_canvas();
    hiss();
  }
}

// The mouse draws while a button is held, from where it was to where it is:
// the left button in the colour, the right one in black. The events have
// every press and every place the pointer went through, so a quick click
// leaves its dot and a fast stroke its whole line.
void take_mouse(Painter& p, const services::Event& e) {
  const uint8_t drawing = e.buttons & (services::kLeftButton | services::kRightButton);
  if (e.type == services::EventType::kMouseButtonDown && (e.button & drawing) != 0) {
    p.last_x = e.x;
    p.last_y = e.y;
  }
  if (p.last_x < 0 || (e.type != services::EventType::kMouseMotion &&
                       e.type != services::EventType::kMouseButtonDown)) {
    if (drawing == 0) p.last_x = -1;
    return;
  }
  use_canvas();
  if ((e.buttons & services::kLeftButton) != 0) {
    set_colour(p.colour);
  } else {
    g::SetColor(0, 0, 0);
  }
  g::Line(p.last_x, p.last_y - kCanvasTop, e.x, e.y - kCanvasTop);
  p.last_x = e.x;
  p.last_y = e.y;
  if (drawing == 0) p.last_x = -1;
}

void take_event(Painter& p, const services::Event& e) {
  if (e.type == services::EventType::kKeyDown && e.key != services::kNoKey) take_key(p, e.key);
  take_mouse(p, e);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  services::PrepareStandardStreams();
  services::SetProgramName(argv[0] != nullptr ? argv[0] : "");
#if RASTER_HAVE_WINDOW
  services::EnableWindowDisplay();
#endif
  g::StartGraphicsUnit();
  g::InitGraph();
  if (services::ResetMouse()) services::ShowMouseCursor();  // where there is a mouse

  Painter painter;
  clear_canvas();
  for (;;) {
    g::SetViewport(0, 0, 639, 479);
    draw_status(painter);
    g::OutputToScreen();  // at the next retrace: 60 frames a second at most
    if (painter.done) break;
    // Asleep until the user does something; nothing once nothing can come
    // (no window, and standard input at its end). Then all that came.
    std::optional<services::Event> e = services::WaitEvent(-1);
    if (!e) break;
    for (; e && !painter.done; e = services::PollEvent()) take_event(painter, *e);
  }
  g::CloseGraph();
  return 0;
}
