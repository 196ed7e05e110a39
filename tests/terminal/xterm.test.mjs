// The terminal display's output read by a terminal emulator (xterm.js's
// headless terminal): a program runs on a pseudo-terminal (util-linux's
// `script`) whose output goes into the emulator and whose answers (the
// device attributes) go back to the program, as a real terminal's would. The
// emulator's cells must be the program's golden picture fitted, filtered and
// coloured by the display's stated rules (terminal_picture.h), computed here
// on their own from the PNG; after Enter the emulator is back on its main
// screen with mouse reporting off. Each wait is for the emulator to show
// what it should, bounded by a minute only to end a test that would never
// pass.
//
// RASTER_PROGRAMS names the folder with rasterdemo-columns and the examples
// (the build folder), RASTER_GOLDEN the golden pictures, RASTER_FONT the font.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import xterm from "@xterm/headless";

const programs = process.env.RASTER_PROGRAMS;
const golden = process.env.RASTER_GOLDEN;
const font = process.env.RASTER_FONT;
const kLimitMs = 60000;

// An 8-bit RGB or RGBA PNG, not interlaced, as the golden pictures are.
function readPng(path) {
  const file = readFileSync(path);
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at), type = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, "8 bits a channel");
      assert.equal(body[12], 0, "not interlaced");
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `colour type ${body[9]}`);
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels, rgb = new Uint8Array(width * height * 3);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = new Uint8Array(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (row[i] + predictor) & 0xff;
    }
    for (let x = 0; x < width; ++x) rgb.set(row.subarray(x * channels, x * channels + 3), (y * width + x) * 3);
    previous = row;
  }
  return { width, height, rgb };
}

// The picture's place: 4:3 with a half cell square, as large as fits, never
// beyond 640 x 480, centred with the odd cell right and down.
function fit(columns, rows) {
  let w = Math.min(columns, 640), h = Math.floor((w * 3) / 4);
  if (h > 2 * rows) {
    h = 2 * rows;
    w = Math.floor((h * 4) / 3);
  }
  h -= h % 2;
  return { left: Math.floor((columns - w) / 2), top: Math.floor((rows - h / 2) / 2), columns: w, rows: h / 2 };
}

// The box filter: the mean of the pixels that fall in each half cell,
// rounded half up, as [r, g, b].
function halfCells(image, f) {
  const w = f.columns, h = 2 * f.rows, sums = new Float64Array(w * h * 4);
  for (let y = 0; y < 480; ++y) {
    const j = Math.floor((y * h) / 480);
    for (let x = 0; x < 640; ++x) {
      const i = Math.floor((x * w) / 640), s = (j * w + i) * 4, p = (y * 640 + x) * 3;
      sums[s] += image.rgb[p];
      sums[s + 1] += image.rgb[p + 1];
      sums[s + 2] += image.rgb[p + 2];
      sums[s + 3] += 1;
    }
  }
  const cells = [];
  for (let k = 0; k < w * h; ++k) {
    const n = sums[4 * k + 3];
    cells.push([0, 1, 2].map((c) => Math.floor((sums[4 * k + c] + Math.floor(n / 2)) / n)));
  }
  return cells;
}

const kLevels = [0, 95, 135, 175, 215, 255];
function paletteColour(n) {
  if (n >= 232) return Array(3).fill(8 + 10 * (n - 232));
  const k = n - 16;
  return [kLevels[Math.floor(k / 36)], kLevels[Math.floor(k / 6) % 6], kLevels[k % 6]];
}
// The nearest of the cube and the greys by squared distance, the cube (the
// lower index) on a tie.
function nearestPalette(rgb) {
  let best = 16, bestDistance = Infinity;
  for (let n = 16; n < 256; ++n) {
    const p = paletteColour(n), d = (p[0] - rgb[0]) ** 2 + (p[1] - rgb[1]) ** 2 + (p[2] - rgb[2]) ** 2;
    if (d < bestDistance) [best, bestDistance] = [n, d];
  }
  return best;
}

// What each cell of the picture must show: the upper half block in the top
// half's colour on the bottom half's, or a space where the two are equal.
function expectedCells(image, columns, rows, trueColour) {
  const f = fit(columns, rows), halves = halfCells(image, f);
  const colour = trueColour ? (rgb) => (rgb[0] << 16) | (rgb[1] << 8) | rgb[2] : nearestPalette;
  const cells = [];
  for (let r = 0; r < f.rows; ++r)
    for (let i = 0; i < f.columns; ++i) {
      const top = colour(halves[2 * r * f.columns + i]), bottom = colour(halves[(2 * r + 1) * f.columns + i]);
      cells.push({ x: f.left + i, y: f.top + r, chars: top === bottom ? " " : "\u2580", fg: top, bg: bottom });
    }
  return cells;
}

// The first cell where the emulator differs from what it must show, or null.
function firstDifference(terminal, cells, trueColour) {
  const buffer = terminal.buffer.active, cell = buffer.getNullCell();
  for (const want of cells) {
    const line = buffer.getLine(want.y);
    if (!line || !line.getCell(want.x, cell)) return `cell (${want.x}, ${want.y}) missing`;
    const chars = cell.getChars() || " ";
    const isColour = trueColour ? (c) => c.isBgRGB() : (c) => c.isBgPalette();
    if (chars !== want.chars || !isColour(cell) || cell.getBgColor() !== want.bg ||
        (want.chars !== " " && cell.getFgColor() !== want.fg))
      return `cell (${want.x}, ${want.y}): "${chars}" fg ${cell.getFgColor()} bg ${cell.getBgColor()}, ` +
             `wanted "${want.chars}" fg ${want.fg} bg ${want.bg}`;
  }
  return null;
}

// The program on a pseudo-terminal of columns x rows, its output written
// into an xterm.js terminal of that size, the terminal's answers typed back.
function session(program, columns, rows, env) {
  const folder = mkdtempSync(join(tmpdir(), "raster-xterm-"));
  copyFileSync(font, join(folder, "font.ftb"));
  const terminal = new xterm.Terminal({ cols: columns, rows, allowProposedApi: true });
  const child = spawn("script", ["-q", "-E", "never", "-e", "-c", `stty cols ${columns} rows ${rows}; exec '${program}'`,
                                 "/dev/null"], { cwd: folder, env: { ...process.env, ...env }, stdio: ["pipe", "pipe", "inherit"] });
  const waiters = new Set();
  child.stdout.on("data", (bytes) => terminal.write(bytes, () => waiters.forEach((check) => check())));
  terminal.onData((answer) => child.stdin.write(answer));
  const ended = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  const cleanUp = () => {
    child.kill("SIGKILL");
    rmSync(folder, { recursive: true, force: true });
  };
  return {
    cleanUp,
    terminal,
    // Resolves once ready() holds after a write has been taken in.
    until(ready, what) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          waiters.delete(check);
          reject(new Error(`${what}: ${ready() ?? "not shown"} within ${kLimitMs} ms`));
        }, kLimitMs);
        const check = () => {
          if (ready() !== null) return;
          clearTimeout(timer);
          waiters.delete(check);
          resolve();
        };
        waiters.add(check);
        check();
      });
    },
    async end() {
      child.stdin.write("\r");
      const code = await ended;
      await new Promise((resolve) => terminal.write("", resolve));
      return code;
    },
  };
}

const cases = [
  { program: "demo/rasterdemo-columns", picture: "rasterdemo-columns.png", columns: 80, rows: 24, trueColour: true },
  { program: "examples/raster-example", picture: "raster-example.png", columns: 80, rows: 24, trueColour: true },
  { program: "examples/raster-example", picture: "raster-example.png", columns: 163, rows: 50, trueColour: true },
  { program: "examples/raster-example", picture: "raster-example.png", columns: 120, rows: 40, trueColour: false },
];

for (const c of cases) {
  const name = `${c.program} in ${c.columns} x ${c.rows}, ${c.trueColour ? "24-bit" : "256"} colours`;
  test(name, async () => {
    const image = readPng(join(golden, c.picture));
    const cells = expectedCells(image, c.columns, c.rows, c.trueColour);
    const run = session(join(programs, c.program), c.columns, c.rows,
                        { RASTER_DISPLAY: "terminal", TERM: "xterm-256color", COLORTERM: c.trueColour ? "truecolor" : "" });
    const t = run.terminal;
    try {
      await run.until(() => (t.buffer.active.type === "alternate" ? null : "the alternate screen"), name);
      await run.until(() => firstDifference(t, cells, c.trueColour), name);
      assert.equal(t.modes.mouseTrackingMode, "any", "the mouse reported while the picture is shown");
      assert.equal(await run.end(), 0);
      assert.equal(t.buffer.active.type, "normal", "the main screen is back");
      assert.equal(t.modes.mouseTrackingMode, "none", "mouse reporting is off");
    } finally {
      run.cleanUp();
    }
  });
}
