// Runs before every program of the browser build: its settings (getenv)
// come under node from the process's environment (RASTER_ and, for the test
// runner, GTEST_ settings: the host's paths, TMPDIR or HOME, name nothing in
// the program's own file system), and on a page from the address's RASTER_
// parameters (page.html?RASTER_BENCH_PASS=5). Written in the plain
// JavaScript that Emscripten's minifier takes.
//
// Under node, the files that record and replay name (docs/record-replay.md)
// are the host's: RASTER_REPLAY's record is copied into the program's file
// system before it starts, and RASTER_RECORD's record, RASTER_SNAPSHOT's
// picture, the pictures of RASTER_SNAPSHOT_FRAMES' presents beside it and
// RASTER_CAPTURE's GIF out of it when it ends, at the same paths.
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

var kHostFilesOut = ['RASTER_RECORD', 'RASTER_SNAPSHOT', 'RASTER_CAPTURE'];

// The files the program may have written: those the settings name, and
// NAME-N.EXT for each present N of RASTER_SNAPSHOT_FRAMES beside the
// snapshot NAME.EXT (EXT .png when it has none), as the library names them.
function hostFilesOut(env) {
  var names = [];
  kHostFilesOut.forEach(function (setting) {
    if (env[setting]) names.push(env[setting]);
  });
  var snapshot = env['RASTER_SNAPSHOT'], frames = env['RASTER_SNAPSHOT_FRAMES'];
  if (!snapshot || !frames) return names;
  var file = snapshot.substring(snapshot.lastIndexOf('/') + 1);
  var dot = file.lastIndexOf('.');
  var stem = dot > 0 ? snapshot.substring(0, snapshot.length - file.length + dot) : snapshot;
  var extension = dot > 0 ? file.substring(dot) : '.png';
  frames.split(',').forEach(function (item) {
    if (/^[0-9]+$/.test(item)) names.push(stem + '-' + parseInt(item, 10) + extension);
  });
  return names;
}

// The folder of a host file, made in the program's file system where the
// host has it, so that a file in a missing folder fails as it does natively.
function hostFolderMade(name) {
  var folder = name.substring(0, name.lastIndexOf('/'));
  if (folder && require('fs').existsSync(folder)) FS.mkdirTree(folder);
}

function copyHostFileIn(name) {
  var fs = require('fs');
  if (!name || !fs.existsSync(name)) return;
  hostFolderMade(name);
  FS.writeFile(name, fs.readFileSync(name));
}

// After the page's own onExit, if it has one (it says how the program ended).
var pageOnExit = Module['onExit'];
Module['onExit'] = function (status) {
  if (pageOnExit) pageOnExit(status);
  if (typeof process != 'object' || !process.env) return;
  var fs = require('fs');
  hostFilesOut(process.env).forEach(function (name) {
    try {
      fs.writeFileSync(name, FS.readFile(name));
    } catch (e) {
      // The program wrote no such file: nothing to copy.
    }
  });
};
