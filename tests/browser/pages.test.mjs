// The browser build's pages in headless Chromium: each stripe program's and
// each example's canvas (but the paint example's), and the PNG that F12
// downloads, equal pixel for pixel the picture the native build snapshots
// (tests/golden/*.png, which the native suite keeps equal to the programs'
// snapshots); Enter typed into the page ends the program and the page says
// so; a failure is shown on the page and the console; a run of presents
// paints frames while it lasts; what Web Audio plays is the program's
// audio snapshot; the page of a project of one's own on the
// installed package (built by ctest's BrowserPackage test) shows the sprite
// put into it; a page records a run and replays it from a record on its own
// origin to the same pictures, downloads what the program left and the
// capture of Shift+F12, and refuses a record it cannot have.
//
//   RASTER_WASM_BUILD=build-wasm node --test tests/browser/
//
// Chromium is found on PATH, or named by RASTER_CHROMIUM. The pages are
// served from the build folder on a port of localhost that the system picks
// free, so that no other server can hold it.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');
const build = path.resolve(process.env.RASTER_WASM_BUILD || path.join(source, 'build-wasm'));
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png'};

let server;
let port;
let browser;
// Records a test puts under /replays/ for a page to fetch, and the paths
// the server was asked for.
const replays = fs.mkdtempSync(path.join(os.tmpdir(), 'raster-replays-'));
const requested = [];

// Serves the build folder, docs/ under /docs/ and the records under /replays/.
function serve() {
  return new Promise((resolve) => {
    server = http.createServer((request, response) => {
      const url = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      requested.push(url);
      const file = url.startsWith('/docs/') ? path.join(source, url)
          : url.startsWith('/replays/') ? path.join(replays, url.slice('/replays/'.length)) : path.join(build, url);
      fs.readFile(file, (error, data) => {
        if (error) {
          response.writeHead(404);
          response.end();
          return;
        }
        response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
        response.end(data);
      });
    });
    server.listen(0, '127.0.0.1', () => {
      port = server.address().port;
      resolve();
    });
  });
}

function chromiumPath() {
  if (process.env.RASTER_CHROMIUM) return process.env.RASTER_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH; set RASTER_CHROMIUM');
}

before(async () => {
  await serve();
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(replays, {recursive: true, force: true});
});

// Opens a program's page at scale 1 and waits until the program runs; its
// downloads are collected from the start (downloadsOf).
async function open(program, query = '') {
  const page = await browser.newPage({viewport: {width: 800, height: 700}, deviceScaleFactor: 1});
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const downloads = downloadsOf(page);
  await page.goto(`http://127.0.0.1:${port}/${program}.html?scale=1${query}`);
  await page.waitForFunction(() => /running|ended|stopped/.test(document.getElementById('status').textContent));
  return {page, errors, downloads};
}

// The pixels that differ between two PNGs, both decoded by the browser: their
// count and the first, as "x,y: got r,g,b want r,g,b".
async function differences(page, actual, expected) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (base64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return {width: image.width, height: image.height, data: context.getImageData(0, 0, image.width, image.height).data};
    };
    const [got, want] = [await pixels(a), await pixels(b)];
    if (got.width != want.width || got.height != want.height)
      return {count: -1, first: `size ${got.width}x${got.height}, want ${want.width}x${want.height}`};
    let count = 0;
    let first = '';
    for (let i = 0; i < got.data.length; i += 4) {
      if (got.data[i] == want.data[i] && got.data[i + 1] == want.data[i + 1] && got.data[i + 2] == want.data[i + 2]) continue;
      if (count++ == 0) {
        const p = i / 4;
        first = `${p % got.width},${Math.floor(p / got.width)}: got ${got.data.slice(i, i + 3)} want ${want.data.slice(i, i + 3)}`;
      }
    }
    return {count, first};
  }, [actual.toString('base64'), expected.toString('base64')]);
}

const pictures = [
  {program: 'demo/rasterdemo-columns', picture: 'rasterdemo-columns.png'},
  {program: 'demo/rasterdemo-rows', picture: 'rasterdemo-rows.png'},
  {program: 'examples/raster-example', picture: 'raster-example.png'},
  {program: 'examples/raster-shapes', picture: 'raster-shapes.png'},
  {program: 'examples/raster-font', picture: 'raster-font.png'},
];

for (const {program, picture} of pictures) {
  test(`${program}: the canvas and F12's download are the native snapshot, and Enter ends the program`, async () => {
    const {page, errors} = await open(program);
    try {
      // The program has shown its frame and waits for its line.
      await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
      await page.waitForTimeout(200);
      const shot = await page.locator('#screen').screenshot();
      const expected = fs.readFileSync(path.join(source, 'tests', 'golden', picture));
      const diff = await differences(page, shot, expected);
      if (diff.count != 0) fs.writeFileSync(path.join(build, `browser-${path.basename(program)}.png`), shot);
      assert.equal(diff.count, 0, `pixels differ from tests/golden/${picture}: first ${diff.first}`);
      assert.match(await page.textContent('#status'), /running/);
      await page.locator('#screen').focus();
      const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F12')]);
      assert.match(download.suggestedFilename(), /^raster-\d{8}-\d{6}-\d{3}\.png$/);
      const saved = fs.readFileSync(await download.path());
      const savedDiff = await differences(page, saved, expected);
      assert.equal(savedDiff.count, 0, `F12's picture differs from tests/golden/${picture}: first ${savedDiff.first}`);
      assert.match(await page.textContent('#status'), /running/, 'F12 is not a key of the program');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /ended/.test(document.getElementById('status').textContent), null,
                                 {timeout: 10000});
      assert.match(await page.textContent('#status'), /ended with exit code 0/);
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
}

test('a failure is shown on the page and the console: a snapshot name the program refuses', async () => {
  const page = await browser.newPage({viewport: {width: 800, height: 700}});
  const logged = [];
  page.on('console', (message) => { if (message.type() == 'error') logged.push(message.text()); });
  try {
    await page.goto(`http://127.0.0.1:${port}/demo/rasterdemo-columns.html?RASTER_SNAPSHOT=picture.jpg`);
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    await page.locator('#screen').focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /ended/.test(document.getElementById('status').textContent));
    assert.match(await page.textContent('#status'), /ended with exit code 101/);
    assert.equal(await page.getAttribute('#status', 'class'), 'error');
    const shown = await page.locator('#output .error').allTextContents();
    assert.ok(shown.some((line) => /^snapshot: cannot write picture\.jpg/.test(line)), shown.join('|'));
    assert.ok(logged.some((line) => /^snapshot: cannot write picture\.jpg/.test(line)), logged.join('|'));
  } finally {
    await page.close();
  }
});

test('demo/rasterdemo-bench: frames are painted while the presents run, and its lines come beneath', async () => {
  const {page, errors} = await open('demo/rasterdemo-bench', '&RASTER_BENCH_PASS=50');
  try {
    // The browser's animation frames, and in how many of them the canvas
    // got a new picture, counted from when the present workload starts.
    await page.waitForFunction(() => /TestClearScreen FPS=/.test(document.getElementById('output').textContent), null,
                               {timeout: 60000});
    const counts = await page.evaluate(() => new Promise((resolve) => {
      let frames = 0;
      let painted = 0;
      let last = window.Module.rasterPictures;
      const tick = () => {
        frames++;
        if (window.Module.rasterPictures != last) painted++;
        last = window.Module.rasterPictures;
        if (/TestOutputToScreen FPS=/.test(document.getElementById('output').textContent)) resolve({frames, painted});
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }));
    // Half a second of presents at 60 Hz: about 30 frames, each with its own
    // picture; a page that froze during the run would count one or two.
    assert.ok(counts.frames >= 15, `only ${counts.frames} animation frames during the presents`);
    assert.ok(counts.painted >= 10, `only ${counts.painted} of ${counts.frames} frames got a new picture`);
    await page.waitForFunction(() => /ended/.test(document.getElementById('status').textContent), null,
                               {timeout: 60000});
    const lines = (await page.textContent('#output')).trim().split('\n');
    assert.equal(lines.length, 11, lines.join('\n'));
    assert.match(lines[0], /^Program worked \d+\.\d\d seconds$/);
    assert.match(lines[10], /^TestWriteS FPS=\d+$/);
    assert.match(await page.textContent('#status'), /ended with exit code 0/);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('a C++ exception that no catch takes is named on the page by its type and what()', async () => {
  const cases = [
    {query: '', shown: 'uncaught exception (anonymous namespace)::LevelMissing: level 3 is not in the file'},
    {query: '?RASTER_TEST_THROW=int', shown: 'uncaught exception of a type not derived from std::exception'},
  ];
  for (const {query, shown} of cases) {
    const page = await browser.newPage();
    const logged = [];
    page.on('console', (message) => { if (message.type() == 'error') logged.push(message.text()); });
    try {
      await page.goto(`http://127.0.0.1:${port}/tests/raster-uncaught-exception.html${query}`);
      await page.waitForFunction(() => /stopped|ended/.test(document.getElementById('status').textContent));
      assert.equal(await page.textContent('#status'), `raster-uncaught-exception: stopped: ${shown}`);
      assert.equal(await page.getAttribute('#status', 'class'), 'error');
      assert.ok(logged.includes(shown), logged.join('|'));
    } finally {
      await page.close();
    }
  }
});

test('examples/raster-paint: the page says its sound waits for a key, and after the first one plays the click', async () => {
  const {page, errors} = await open('examples/raster-paint');
  try {
    assert.equal(await page.isVisible('#sound'), true);
    // F1 chooses the first colour, with a click; the key also starts the audio.
    await page.locator('#screen').press('F1');
    await page.waitForFunction(() => document.getElementById('sound').hidden);
    await page.waitForFunction(() => window.Module.rasterAudio && window.Module.rasterAudio.peak > 0);
    assert.equal(await page.evaluate(() => window.Module.rasterAudio.context.sampleRate), 48000);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// The lines the program has written beneath the canvas.
async function lines(page) {
  return (await page.textContent('#output')).split('\n').filter((line) => line != '');
}

async function awaitLines(page, count) {
  await page.waitForFunction((n) => document.getElementById('output').textContent.split('\n').filter((l) => l).length >= n,
                             count, {timeout: 10000});
}

test('the page\'s pointer and wheel reach the mouse driver and the queue through the canvas\'s scale', async () => {
  for (const scale of [1, 2]) {
    const page = await browser.newPage({viewport: {width: 1400, height: 1100}, deviceScaleFactor: 1});
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    try {
      await page.goto(`http://127.0.0.1:${port}/tests/raster-input-page.html?scale=${scale}`);
      await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
      const box = await page.locator('#screen').boundingBox();
      assert.equal(box.width, 640 * scale);
      // Screen pixel (x, y) is at the middle of its block of scale x scale.
      const at = (x, y) => [box.x + x * scale + scale / 2, box.y + y * scale + scale / 2];
      await page.mouse.move(...at(100, 50));
      await page.mouse.down();
      await page.mouse.up();
      await page.mouse.move(...at(639, 479));
      await page.mouse.down({button: 'right'});
      await page.mouse.up({button: 'right'});
      await page.mouse.move(...at(320, 240));
      await page.mouse.wheel(0, 100);
      await page.mouse.wheel(0, -100);
      await page.mouse.wheel(0, 100);
      await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
      await awaitLines(page, 8);
      assert.deepEqual(await lines(page), ['down 100 50 1', 'up 100 50 1', 'down 639 479 2', 'up 639 479 2',
                                           'wheel 320 240 1', 'wheel 320 240 -1', 'wheel 320 240 1', 'close'],
                       `at scale ${scale}`);
      await page.waitForFunction(() => /ended with exit code 0/.test(document.getElementById('status').textContent));
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  }
});

test('a hidden page is a close request to a program that handles closing', async () => {
  const {page, errors} = await open('tests/raster-input-page');
  try {
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    await page.locator('#screen').focus();
    await page.keyboard.press('KeyA');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await awaitLines(page, 2);
    assert.deepEqual(await lines(page), ['keydown 1E 61', 'close']);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('a line typed into the field under the canvas is standard input that ReadLine reads', async () => {
  const {page, errors} = await open('tests/raster-input-page', '&RASTER_TEST_INPUT=line');
  try {
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    await page.locator('#stdin').fill('hello, page');
    await page.locator('#stdin').press('Enter');
    await page.waitForFunction(() => /ended/.test(document.getElementById('status').textContent), null,
                               {timeout: 10000});
    assert.deepEqual(await lines(page), ['line hello, page']);
    assert.match(await page.textContent('#status'), /ended with exit code 0/);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// A line typed into the field while the page records is in the record, and
// a page that replays the record reads it without the field.
test('a line typed into the field is recorded, and the replay reads it', async () => {
  const {page, errors, downloads} = await open('tests/raster-input-page', '&RASTER_TEST_INPUT=line&RASTER_RECORD=line.txt');
  let recorded;
  try {
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    await page.locator('#stdin').fill('hello, record');
    await page.locator('#stdin').press('Enter');
    await ended(page);
    recorded = await downloads(1);
    assert.match(recorded['line.txt'].toString(), /^\d+ read "hello, record\\n"$/m);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
  fs.writeFileSync(path.join(replays, 'line.txt'), recorded['line.txt']);
  const again = await open('tests/raster-input-page', '&RASTER_TEST_INPUT=line&RASTER_REPLAY=../replays/line.txt');
  try {
    await ended(again.page);
    assert.deepEqual(await lines(again.page), ['line hello, record']);
    assert.deepEqual(again.errors, []);
  } finally {
    await again.page.close();
  }
});

// 3 s of WaitEvent that nothing wakes sleep: the page's wait slept on a
// timer a handful of times (looking every 10 ms, it slept about 500 times,
// the page's timers ending 4 ms early), the page's main thread busy for what
// Chromium's metrics say; then the sleeping program wakes for a click, a key, a line
// of the field and the close request.
test('WaitEvent sleeps on the page until a click, a key, a line of the field or the close request wakes it', async () => {
  const {page, errors} = await open('tests/raster-input-page', '&RASTER_TEST_INPUT=wait');
  try {
    const metrics = await page.context().newCDPSession(page);
    await metrics.send('Performance.enable');
    const busy = async () => (await metrics.send('Performance.getMetrics')).metrics.find((m) => m.name == 'TaskDuration').value;
    await awaitLines(page, 1);
    const before = await busy();
    await awaitLines(page, 2);
    const after = await busy();
    const [ready, timeout] = await lines(page);
    assert.equal(ready, 'ready');
    const slept = Number(/^timeout (\d+)$/.exec(timeout)?.[1]);
    console.log(`3 s of WaitEvent on the page: ${slept} sleeps, the main thread busy ${((after - before) * 1000).toFixed(1)} ms`);
    assert.ok(slept <= 30, `the 3 s wait slept ${slept} times (${timeout}): it looks again and again`);
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.click(box.x + 100.5, box.y + 50.5);
    await awaitLines(page, 4);
    await page.locator('#screen').focus();
    await page.keyboard.press('KeyA');
    await awaitLines(page, 5);
    await page.locator('#stdin').fill('x');
    await page.locator('#stdin').press('Enter');
    await awaitLines(page, 7);
    await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    await awaitLines(page, 8);
    assert.deepEqual((await lines(page)).slice(2),
                     ['down 100 50 1', 'up 100 50 1', 'keydown 1E 61', 'keydown 2D 78', 'keydown 1C 0D', 'close']);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('a gamepad (navigator.getGamepads stubbed) comes, presses, moves and goes in the queue', async () => {
  const page = await browser.newPage({viewport: {width: 800, height: 700}});
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  // One pad in the standard mapping whose state the test sets through window.testPad.
  await page.addInitScript(() => {
    window.testPad = null;
    navigator.getGamepads = () => [window.testPad];
  });
  try {
    await page.goto(`http://127.0.0.1:${port}/tests/raster-input-page.html?scale=1`);
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    const set = (change) => page.evaluate(change);
    // The browser says when a pad comes, as it does for a real one.
    await set(() => {
      const button = () => ({pressed: false, value: 0});
      window.testPad = {index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                        buttons: Array.from({length: 17}, button)};
      window.dispatchEvent(new Event('gamepadconnected'));
    });
    await awaitLines(page, 1);
    await set(() => { window.testPad.buttons[0] = {pressed: true, value: 1}; });
    await awaitLines(page, 2);
    await set(() => { window.testPad.axes[0] = 1; });
    await awaitLines(page, 3);
    // The standard mapping's button 7 is the right trigger: axis 5 here.
    await set(() => { window.testPad.buttons[7] = {pressed: true, value: 1}; });
    await awaitLines(page, 4);
    await set(() => { window.testPad.buttons[9] = {pressed: true, value: 1}; });  // Start
    await awaitLines(page, 5);
    await set(() => { window.testPad = null; });
    await awaitLines(page, 10);
    await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    await awaitLines(page, 11);
    assert.deepEqual(await lines(page), [
      'pad 0 connected', 'pad 0 button 0 down', 'pad 0 axis 0 32767', 'pad 0 axis 5 32767', 'pad 0 button 6 down',
      'pad 0 button 0 up', 'pad 0 button 6 up', 'pad 0 axis 0 0', 'pad 0 axis 5 0', 'pad 0 gone', 'close']);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// The page of a project of one's own on the installed package
// (tests/browser_package), which ctest's BrowserPackage test builds into
// tests/browser-package/build: the program opens the sprite and the sound
// that raster_add_web_page put into the page, and the canvas shows the
// sprite's four colours at (100, 50), the background around it.
test('a project of one\'s own: the sprite put into its page is on the canvas', async () => {
  const program = 'tests/browser-package/build/sprite-page';
  assert.ok(fs.existsSync(path.join(build, `${program}.html`)),
            `${program}.html is missing: ctest -R BrowserPackage in ${build} builds it`);
  const {page, errors} = await open(program);
  try {
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    await awaitLines(page, 1);
    assert.deepEqual(await lines(page), ['sprite 8x6 F800 07E0 001F FFFF sound 100 frames at 8000 Hz']);
    const at = (points) => page.evaluate((list) => {
      const context = document.getElementById('screen').getContext('2d');
      return list.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)));
    }, points);
    assert.deepEqual(await at([[100, 50], [107, 50], [100, 55], [107, 55]]),
                     [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255]]);
    const [background, ...around] = await at([[0, 0], [99, 50], [108, 55], [103, 56], [103, 49]]);
    assert.notDeepEqual(background, [0, 0, 0]);
    assert.deepEqual(around, [background, background, background, background]);
    await page.locator('#stdin').fill('done');
    await page.locator('#stdin').press('Enter');
    await page.waitForFunction(() => /ended/.test(document.getElementById('status').textContent), null,
                               {timeout: 10000});
    assert.deepEqual(await lines(page), ['sprite 8x6 F800 07E0 001F FFFF sound 100 frames at 8000 Hz', 'read done']);
    assert.match(await page.textContent('#status'), /ended with exit code 0/);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// What Web Audio played, tapped by an AudioWorklet between the page's audio
// node and the speakers (the test wraps AudioContext before the page runs,
// so the tap is in place before the first sound), against the program's
// own audio snapshot of the same run: from the tone's first tapped frame,
// the offset found by cross-correlation, every frame of the tone the same
// 16-bit values, both sides. Where the page's node was late Web Audio may
// play silence in between, go on past frames it missed, or play a buffer
// again: the frames that follow sit at another offset, and most of the
// tone must have been heard.
test('the page plays its audio snapshot: the frames an AudioWorklet taps are the snapshot\'s', async () => {
  const page = await browser.newPage({viewport: {width: 800, height: 700}});
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(() => {
    const tap = `registerProcessor('raster-tap', class extends AudioWorkletProcessor {
      process(inputs, outputs) {
        const input = inputs[0];
        const frames = new Int16Array(2 * outputs[0][0].length);
        for (let side = 0; side < 2; ++side) {
          const values = input.length > side ? input[side] : null;
          if (values) outputs[0][side].set(values);
          for (let i = 0; values && i < values.length; ++i) frames[2 * i + side] = Math.round(values[i] * 32768);
        }
        this.port.postMessage(frames, [frames.buffer]);
        return true;
      }
    });`;
    const url = URL.createObjectURL(new Blob([tap], {type: 'text/javascript'}));
    window.rasterTap = {blocks: [], ready: false};
    const Native = window.AudioContext;
    window.AudioContext = class extends Native {
      createScriptProcessor(...args) {
        const node = super.createScriptProcessor(...args);
        const connect = node.connect.bind(node);
        // The node's frames go through the tap once its module is loaded.
        node.connect = (destination) => {
          this.audioWorklet.addModule(url).then(() => {
            const worklet = new AudioWorkletNode(this, 'raster-tap', {outputChannelCount: [2]});
            worklet.port.onmessage = (event) => window.rasterTap.blocks.push(event.data);
            worklet.connect(destination);
            connect(worklet);
            window.rasterTap.ready = true;
          });
        };
        return node;
      }
    };
  });
  try {
    await page.goto(`http://127.0.0.1:${port}/tests/raster-sound-page.html?scale=1&RASTER_AUDIO_SNAPSHOT=out.wav`);
    await page.waitForFunction(() => /running/.test(document.getElementById('status').textContent));
    await page.waitForFunction(() => !document.getElementById('sound').hidden);
    await page.locator('#screen').press('KeyA');  // starts the audio
    await page.waitForFunction(() => window.rasterTap.ready);
    await page.locator('#screen').press('KeyB');  // the tone
    await page.waitForFunction(() => /ended/.test(document.getElementById('status').textContent), null, {timeout: 20000});
    assert.match(await page.textContent('#status'), /ended with exit code 0/);
    const {wav, tapped} = await page.evaluate(() => {
      const blocks = window.rasterTap.blocks;
      const all = new Int16Array(blocks.reduce((n, b) => n + b.length, 0));
      let at = 0;
      for (const b of blocks) all.set(b, (at += b.length) - b.length);
      return {wav: Array.from(window.Module.FS.readFile('out.wav')), tapped: Array.from(all)};
    });
    const bytes = Buffer.from(wav);
    assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
    const data = bytes.indexOf('data', 12, 'latin1');
    const snapshot = new Int16Array(bytes.buffer.slice(bytes.byteOffset + data + 8, bytes.byteOffset + data + 8 + bytes.readUInt32LE(data + 4)));
    const frames = (v) => v.length / 2;
    const left = (v, from, n) => Array.from({length: n}, (_, i) => v[2 * (from + i)]);
    // The tone in the snapshot: its first and last frames that are not silent.
    let first = 0;
    while (first < frames(snapshot) && snapshot[2 * first] == 0) ++first;
    let last = frames(snapshot) - 1;
    while (last > first && snapshot[2 * last] == 0) --last;
    assert.ok(last - first >= 12000, `the snapshot has ${last - first + 1} frames of the tone`);
    // The offset: the tapped frame where 960 frames from the tone's start fit best.
    const start = left(snapshot, first, 960);
    let best = -1;
    let bestScore = -Infinity;
    for (let at = 0; at + 960 <= frames(tapped); ++at) {
      let dot = 0;
      let energy = 0;
      for (let i = 0; i < 960; ++i) {
        const v = tapped[2 * (at + i)];
        dot += v * start[i];
        energy += v * v;
      }
      const score = energy > 0 ? dot / Math.sqrt(energy) : -Infinity;
      if (score > bestScore) [best, bestScore] = [at, score];
    }
    assert.ok(best >= 0, 'the tap heard nothing');
    let shift = best - first;  // tapped frame = snapshot frame + shift
    let gaps = 0;
    let skipped = 0;
    for (let f = first; f <= last; ++f) {
      const t = f + shift;
      assert.ok(t < frames(tapped), `the tap ended at snapshot frame ${f} of ${first} to ${last}`);
      if (tapped[2 * t] == snapshot[2 * f] && tapped[2 * t + 1] == snapshot[2 * f + 1]) continue;
      // A difference: silence put in, frames left out, or frames played again
      // (a late node's buffer that Web Audio played once more), before the
      // next frames that match: after any silence, the tapped frames are the
      // snapshot's again from some frame of the tone, later or earlier.
      // 64 frames: 16 values of the noise, found in one place only.
      const matchesAt = (tf, sf) => Array.from({length: 64}, (_, k) => k).every(
          (k) => tapped[2 * (tf + k)] == snapshot[2 * (sf + k)] && tapped[2 * (tf + k) + 1] == snapshot[2 * (sf + k) + 1]);
      let resume = t;
      while (resume < frames(tapped) && tapped[2 * resume] == 0 && tapped[2 * resume + 1] == 0) ++resume;
      let again = null;
      for (let d = 0; again == null && d <= last - first; ++d)
        for (const sf of d == 0 ? [f] : [f + d, f - d])
          if (again == null && sf >= first && sf + 64 <= frames(snapshot) && resume + 64 <= frames(tapped) && matchesAt(resume, sf))
            again = sf;
      assert.ok(again != null, `snapshot frame ${f} differs from tapped frame ${t}: ` +
                `${tapped[2 * t]},${tapped[2 * t + 1]}, not ${snapshot[2 * f]},${snapshot[2 * f + 1]}`);
      if (again > f) skipped += again - f;
      ++gaps;
      shift = resume - again;
      f = again - 1;  // the loop goes on from that frame, at the new offset
    }
    // Most of the tone was heard.
    assert.ok(skipped <= (last - first + 1) / 2, `${skipped} of the tone's frames left out, in ${gaps} gaps`);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// The page's downloads as they come: wait(count) gives the first count of
// them, by name, once they are saved (failing after 10 s without them).
function downloadsOf(page) {
  const files = [];
  let arrived = () => {};
  page.on('download', (download) => {
    files.push(download.path().then((file) => [download.suggestedFilename(), fs.readFileSync(file)]));
    arrived();
  });
  return async (count) => {
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${files.length} of ${count} downloads came`)), 10000);
    });
    try {
      while (files.length < count) await Promise.race([new Promise((resolve) => { arrived = resolve; }), late]);
    } finally {
      clearTimeout(timer);
    }
    return Object.fromEntries(await Promise.all(files.slice(0, count)));
  };
}

// The frames of a GIF as ImageMagick composes them, as PNGs without the
// gamma and chromaticity chunks it adds (the browser would correct by them).
function gifFrames(bytes) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'raster-gif-'));
  try {
    fs.writeFileSync(path.join(work, 'in.gif'), bytes);
    execFileSync('convert', [path.join(work, 'in.gif'), '-coalesce', '+adjoin', '-define', 'png:exclude-chunks=all',
                             path.join(work, 'frame-%d.png')]);
    const count = fs.readdirSync(work).filter((name) => name.startsWith('frame-')).length;
    return Array.from({length: count}, (_, k) => fs.readFileSync(path.join(work, `frame-${k}.png`)));
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
}

async function assertSame(page, actual, expected, what) {
  const diff = await differences(page, actual, expected);
  assert.equal(diff.count, 0, `${what}: first ${diff.first}`);
}

// Screen pixel (x, y) of a page at scale 1.
async function pointer(page) {
  const box = await page.locator('#screen').boundingBox();
  return (x, y) => [box.x + x + 0.5, box.y + y + 0.5];
}

// Waits until the program has ended, which must be with exit code 0.
async function ended(page) {
  await page.waitForFunction(() => /ended|stopped/.test(document.getElementById('status').textContent), null,
                             {timeout: 20000});
  assert.match(await page.textContent('#status'), /ended with exit code 0/);
}

// The paint example recorded on a page (a stroke of the mouse, a colour, the
// arrows, Esc), its files downloaded when it ends; then the record, served
// from the page's origin by a name relative to its address, replayed on
// another page as fast as it goes: the snapshot and the first present's
// picture the recorded run's, pixel for pixel, and the recorded run's
// capture ending on its snapshot.
test('a page records a run of keys and the mouse, and a page replays the record from its origin to the same pictures', async () => {
  const pictures = '&RASTER_SNAPSHOT=shot.png&RASTER_SNAPSHOT_FRAMES=1';
  const {page, errors, downloads} = await open('examples/raster-paint', `&RASTER_RECORD=run.txt&RASTER_CAPTURE=clip.gif${pictures}`);
  let recorded;
  try {
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    const at = await pointer(page);
    await page.mouse.move(...at(100, 100));
    await page.mouse.down();
    await page.mouse.move(...at(300, 220), {steps: 8});
    await page.mouse.up();
    await page.locator('#screen').focus();
    for (const key of ['F3', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'Escape']) await page.keyboard.press(key);
    await ended(page);
    recorded = await downloads(4);
    assert.deepEqual(Object.keys(recorded).sort(), ['clip.gif', 'run.txt', 'shot-1.png', 'shot.png']);
    const record = recorded['run.txt'].toString();
    assert.match(record, /^raster-record 1\n/);
    assert.match(record, /^\d+ mouse down 0$/m);
    assert.match(record, /^\d+ key down 01 /m);
    assert.ok((await differences(page, recorded['shot.png'], recorded['shot-1.png'])).count > 0,
              'the run drew nothing after its first present');
    const frames = gifFrames(recorded['clip.gif']);
    assert.ok(frames.length >= 2, `the capture has ${frames.length} frames`);
    await assertSame(page, frames.at(-1), recorded['shot.png'], 'the capture\'s last frame differs from the snapshot');
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
  fs.writeFileSync(path.join(replays, 'run.txt'), recorded['run.txt']);
  const again = await open('examples/raster-paint', `&RASTER_REPLAY=../replays/run.txt&RASTER_REPLAY_SPEED=max${pictures}`);
  try {
    await ended(again.page);
    const replayed = await again.downloads(2);
    assert.deepEqual(Object.keys(replayed).sort(), ['shot-1.png', 'shot.png']);
    await assertSame(again.page, replayed['shot.png'], recorded['shot.png'], 'the replay\'s snapshot differs');
    await assertSame(again.page, replayed['shot-1.png'], recorded['shot-1.png'], 'the replay\'s first present differs');
    assert.ok(requested.includes('/replays/run.txt'));
    assert.deepEqual(again.errors, []);
  } finally {
    await again.page.close();
  }
});

// The record of a run of the paint example in the SDL window under a virtual
// X server (the one its program test replays headless) replayed on a page:
// the page's looks at its text field are read from the record as the
// window's looks at standard input were, and the snapshot is that run's.
test('a record made in a native window replays on a page to the same picture', async () => {
  fs.copyFileSync(path.join(source, 'tests/programs/paint_window_record.txt'), path.join(replays, 'window.txt'));
  const {page, errors, downloads} = await open('examples/raster-paint',
                                               '&RASTER_REPLAY=../replays/window.txt&RASTER_REPLAY_SPEED=max&RASTER_SNAPSHOT=shot.png');
  try {
    await ended(page);
    const replayed = await downloads(1);
    await assertSame(page, replayed['shot.png'], fs.readFileSync(path.join(source, 'tests/programs/paint_window_record.png')),
                     'the page\'s replay of the window\'s record differs from its picture');
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// Shift+F12 on the page: a capture from the picture on show, ended by the
// key again and downloaded, its last frame what F12's screenshot then has;
// a capture still running when the program ends is downloaded then.
test('Shift+F12 on a page captures a GIF and downloads it when pressed again or when the program ends', async () => {
  const {page, errors, downloads} = await open('examples/raster-paint');
  try {
    await page.waitForFunction(() => (window.Module.rasterPictures || 0) >= 1);
    const at = await pointer(page);
    const stroke = async (from, to) => {
      await page.mouse.move(...at(...from));
      await page.mouse.down();
      await page.mouse.move(...at(...to), {steps: 6});
      await page.mouse.up();
    };
    // A colour's key: once its swatch (on the second row of text) shows the
    // colour, the program has drawn everything that came before the key.
    const drawn = async (key, colour) => {
      await page.keyboard.press(key);
      await page.waitForFunction((rgb) => Array.from(document.getElementById('screen').getContext('2d')
                                     .getImageData(90, 24, 1, 1).data.slice(0, 3)).join() == rgb, colour);
    };
    await stroke([100, 100], [300, 150]);
    await page.locator('#screen').focus();
    await drawn('F2', '255,0,0');
    await page.keyboard.press('Shift+F12');
    await page.waitForFunction(() => /capture started, to raster-\d{8}-\d{6}-\d{3}\.gif/.test(
        document.getElementById('output').textContent));
    await stroke([100, 300], [400, 320]);
    await drawn('F4', '255,251,0');
    await page.keyboard.press('Shift+F12');
    const [clip] = Object.values(await downloads(1));
    await page.keyboard.press('F12');
    const files = await downloads(2);
    const [clipName, shotName] = Object.keys(files);
    assert.match(clipName, /^raster-\d{8}-\d{6}-\d{3}\.gif$/);
    assert.match(shotName, /^raster-\d{8}-\d{6}-\d{3}\.png$/);
    const frames = gifFrames(clip);
    assert.ok(frames.length >= 2, `the capture has ${frames.length} frames`);
    await assertSame(page, frames.at(-1), files[shotName], 'the capture\'s last frame differs from the screenshot');
    assert.ok((await differences(page, frames[0], files[shotName])).count > 0,
              'the capture\'s first frame has the second stroke');
    await page.keyboard.press('Shift+F12');
    await page.keyboard.press('Escape');
    await ended(page);
    const atExit = await downloads(3);
    const [lastName] = Object.keys(atExit).filter((name) => name != clipName && name != shotName);
    assert.match(lastName, /^raster-\d{8}-\d{6}-\d{3}\.gif$/);
    await assertSame(page, gifFrames(atExit[lastName]).at(-1), files[shotName],
                     'the capture written at the end differs from the screenshot');
    const said = await lines(page);
    assert.deepEqual(said.filter((line) => /capture/.test(line)).map((line) => line.replace(/raster-[-\d]+\.gif/, 'NAME')), [
      'raster-paint: capture started, to NAME (Shift+F12 again ends it)', 'raster-paint: capture saved as NAME',
      'raster-paint: capture downloaded as NAME', 'raster-paint: capture started, to NAME (Shift+F12 again ends it)',
      'raster-paint: capture saved as NAME']);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

// A record the page cannot have: on another origin (not asked for), missing,
// or cut off by the network. The page says so on its status line, beneath
// the canvas and on the console, and the program never starts.
test('a page refuses a record on another origin and says why a record it cannot fetch stops it', async () => {
  const cases = [
    {name: `http://localhost:${port}/replays/elsewhere.txt`,
     shown: `http://localhost:${port}/replays/elsewhere.txt is not on the page's origin, http://127.0.0.1:${port}, so it is not fetched`},
    {name: 'missing.txt', shown: `fetching http://127.0.0.1:${port}/examples/missing.txt gave 404 Not Found`},
    {name: 'cut.txt', cut: true, shown: `fetching http://127.0.0.1:${port}/examples/cut.txt failed: Failed to fetch`},
  ];
  for (const {name, cut, shown} of cases) {
    const page = await browser.newPage();
    const logged = [];
    page.on('console', (message) => { if (message.type() == 'error') logged.push(message.text()); });
    if (cut) await page.route('**/cut.txt', (route) => route.abort());
    try {
      await page.goto(`http://127.0.0.1:${port}/examples/raster-example.html?RASTER_REPLAY=${encodeURIComponent(name)}`);
      await page.waitForFunction(() => /not started|running|ended|stopped/.test(document.getElementById('status').textContent));
      const message = `cannot read the record ${name}: ${shown}`;
      assert.equal(await page.textContent('#status'), `raster-example: not started: ${message}`);
      assert.equal(await page.getAttribute('#status', 'class'), 'error');
      assert.deepEqual(await lines(page), [`raster-example: ${message}`]);
      assert.ok(logged.includes(`raster-example: ${message}`), logged.join('|'));
      assert.deepEqual(await page.evaluate(() => [window.Module.calledRun === true, window.Module.rasterPictures ?? 0]),
                       [false, 0], 'the program started');
    } finally {
      await page.close();
    }
  }
  assert.ok(!requested.includes('/replays/elsewhere.txt'), 'the record on another origin was asked for');
});
