// Runs before every program of the browser build: its settings (getenv)
// come under node from the process's environment (RASTER_ and, for the test
// runner, GTEST_ settings: the host's paths, TMPDIR or HOME, name nothing in
// the program's own file system), and on a page from the address's RASTER_
// parameters (page.html?RASTER_BENCH_PASS=5). Written in the plain
// JavaScript that Emscripten's minifier takes.
//
// Under node, the files that record and replay name (docs/record-replay.md)
// are the host's: RASTER_REPLAY's record is copied into the program's file
// system before it starts, and RASTER_RECORD's record and RASTER_SNAPSHOT's
// picture out of it when it ends, at the same paths.
//
// Module.exceptionText(thrown) says what an error that ended the program
// was: a C++ exception that no catch took arrives as a bare number, which
// the library names by its type and what() (src/platform/web).
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  if (typeof process == 'object' && process.env) {
    for (var name in process.env)
      if (name.indexOf('RASTER_') == 0 || name.indexOf('GTEST_') == 0) ENV[name] = process.env[name];
    copyHostFileIn(process.env['RASTER_REPLAY']);
    kHostFilesOut.forEach(function (setting) {
      if (process.env[setting]) hostFolderMade(process.env[setting]);
    });
  } else if (typeof location == 'object') {
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (key.indexOf('RASTER_') == 0) ENV[key] = value;
    });
  }
});

Module['exceptionText'] = function (thrown) {
  if (typeof thrown == 'number' && Module['_raster_exception_text'])
    return 'uncaught exception ' + UTF8ToString(Module['_raster_exception_text'](thrown));
  return String(thrown);
};

var kHostFilesOut = ['RASTER_RECORD', 'RASTER_SNAPSHOT'];

function hostFolderMade(name) {
  var folder = name.substring(0, name.lastIndexOf('/'));
  if (folder) FS.mkdirTree(folder);
}

function copyHostFileIn(name) {
  var fs = require('fs');
  if (!name || !fs.existsSync(name)) return;
  hostFolderMade(name);
  FS.writeFile(name, fs.readFileSync(name));
}

Module['onExit'] = function () {
  if (typeof process != 'object' || !process.env) return;
  var fs = require('fs');
  kHostFilesOut.forEach(function (setting) {
    var name = process.env[setting];
    if (!name) return;
    try {
      fs.writeFileSync(name, FS.readFile(name));
    } catch (e) {
      // The program wrote no such file: nothing to copy.
    }
  });
};
