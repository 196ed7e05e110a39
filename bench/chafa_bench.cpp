// chafa (libchafa) converting the example's frame to the terminal forms that
// the terminal display sends, for the same cells: half blocks (chafa's
// vertical halves and the space) in 24-bit colour and in the 240 colours of
// the palette's cube and greys, at the fits of an 80 x 24 and a 200 x 60
// terminal, and a sixel and a kitty image over the 100 x 37 cells of 10 x 20
// pixels that a 100 x 40 terminal fits. chafa at its fastest: one thread,
// the least work per cell (work factor 0), no preprocessing or dithering, and
// the frame given once as its own RGBA pixels, so that neither the 5:6:5
// words' widening nor any set-up is timed. Each run draws the frame into the
// canvas and prints it, as a program that shows a new frame would.
#include <chafa.h>

#include <string>
#include <vector>

#include "bench/register.h"
#include "bench/terminal_frames.h"
#include "display/terminal_picture.h"
#include "png/rgb565.h"

namespace bench {
namespace {

struct Form {
  const char* name;  // as the terminal rows name it: FORM/SIZE/COLOURS
  ChafaPixelMode pixels;
  ChafaCanvasMode colours;
  int terminal_columns, terminal_rows;
};

void add(const Form& form, std::vector<uint8_t> rgba) {
  benchmark::RegisterBenchmark((std::string("TerminalEncode/example/") + form.name + "/chafa").c_str(),
                               [=](benchmark::State& state) {
    const bool image = form.pixels != CHAFA_PIXEL_MODE_SYMBOLS;
    // The sixel picture leaves the last row for the cursor, as the display does.
    const display::TerminalFit fit =
        display::FitToTerminal(form.terminal_columns, form.pixels == CHAFA_PIXEL_MODE_SIXELS ? form.terminal_rows - 1
                                                                                              : form.terminal_rows);
    chafa_set_n_threads(1);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_VHALF | CHAFA_SYMBOL_TAG_SPACE));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, fit.columns, fit.rows);
    chafa_canvas_config_set_cell_geometry(config, image ? 10 : 8, image ? 20 : 16);
    chafa_canvas_config_set_canvas_mode(config, form.colours);
    chafa_canvas_config_set_pixel_mode(config, form.pixels);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_canvas_config_set_work_factor(config, 0.0F);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    ChafaTermInfo* terminal = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    size_t sent = 0;
    for (auto _ : state) {
      chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), graphics::kScreenWidth,
                                   graphics::kScreenHeight, graphics::kScreenWidth * 4);
      GString* out = chafa_canvas_print(canvas, terminal);
      sent += out->len;
      benchmark::DoNotOptimize(out->str);
      g_string_free(out, TRUE);
    }
    state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kAvgIterations);
    chafa_term_info_unref(terminal);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
  });
}

}  // namespace

void RegisterChafa() {
  const std::vector<uint16_t> frame = ExampleFrame();
  std::vector<uint8_t> rgba(frame.size() * 4);
  for (size_t k = 0; k < frame.size(); ++k) {
    const uint32_t rgb = display::Rgb888(frame[k]);
    rgba[4 * k] = static_cast<uint8_t>(rgb >> 16);
    rgba[4 * k + 1] = static_cast<uint8_t>(rgb >> 8);
    rgba[4 * k + 2] = static_cast<uint8_t>(rgb);
    rgba[4 * k + 3] = 0xFF;
  }
  const Form forms[] = {
      {"whole/80x24/24bit", CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_TRUECOLOR, 80, 24},
      {"whole/80x24/256", CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_INDEXED_240, 80, 24},
      {"whole/200x60/24bit", CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_TRUECOLOR, 200, 60},
      {"whole/200x60/256", CHAFA_PIXEL_MODE_SYMBOLS, CHAFA_CANVAS_MODE_INDEXED_240, 200, 60},
      {"sixel/100x40/256", CHAFA_PIXEL_MODE_SIXELS, CHAFA_CANVAS_MODE_INDEXED_256, 100, 40},
      {"kitty/100x40/24bit", CHAFA_PIXEL_MODE_KITTY, CHAFA_CANVAS_MODE_TRUECOLOR, 100, 40},
  };
  for (const Form& form : forms) add(form, rgba);
}

}  // namespace bench
