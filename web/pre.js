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
// RASTER_CAPTURE's GIF out of it when it ends, at the same paths. On a page,
// RASTER_REPLAY's record is fetched from the page's own origin (the name is
// resolved against the page's address) before the program starts, into its
// file system at that name; the files the program leaves are offered as
// downloads when it ends, named by their base names, and so is the GIF of a
// capture that the page's Shift+F12 started (Module.rasterKeyCapture).
//
// Module.exceptionText(thrown) says what an error that ended the program
// was: a C++ exception that no catch took arrives as a bare number, which
// the library names by its type and what() (src/platform/web).
// Under node the program's standard output and error are written through
// at once, waiting while a pipe is full: node's own streams queue what a
// full pipe does not take, and the program's exit dropped the queue (a
// reader slower than the program lost all but the first 64 KiB). A write
// that fails is the program's failed write (the file system's EIO).
if (typeof process == 'object' && process.versions && process.versions.node && typeof window != 'object') {
  var writeThrough = function (fd, text) {
    var bytes = Buffer.from(text + '\n');
    for (var at = 0; at < bytes.length;) {
      try {
        at += require('fs').writeSync(fd, bytes, at, bytes.length - at);
      } catch (e) {
        if (e.code != 'EAGAIN') throw e;
      }
    }
  };
  if (!Module['print']) Module['print'] = function (text) { writeThrough(1, text); };
  if (!Module['printErr']) Module['printErr'] = function (text) { writeThrough(2, text); };
}

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  if (typeof process == 'object' && process.env) {
    for (var name in process.env)
      if (name.indexOf('RASTER_') == 0 || name.indexOf('GTEST_') == 0) ENV[name] = process.env[name];
    copyHostFileIn(process.env['RASTER_REPLAY']);
    kFilesOut.forEach(function (setting) {
      if (process.env[setting]) hostFolderMade(process.env[setting]);
    });
  } else if (typeof location == 'object') {
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (key.indexOf('RASTER_') == 0) ENV[key] = value;
    });
    if (ENV['RASTER_REPLAY']) fetchRecord(ENV['RASTER_REPLAY']);
  }
});

Module['exceptionText'] = function (thrown) {
  if (typeof thrown == 'number' && Module['_raster_exception_text'])
    return 'uncaught exception ' + UTF8ToString(Module['_raster_exception_text'](thrown));
  return String(thrown);
};

var kFilesOut = ['RASTER_RECORD', 'RASTER_SNAPSHOT', 'RASTER_CAPTURE'];

// The files the program may have written: those the settings name, and
// NAME-N.EXT for each present N of RASTER_SNAPSHOT_FRAMES beside the
// snapshot NAME.EXT (EXT .png when it has none), as the library names them.
function filesOut(env) {
  var names = [];
  kFilesOut.forEach(function (setting) {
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

// The record the page's address names, fetched while the program waits to
// start (a run dependency). One on another origin is not fetched; one that
// cannot be had stops the page before the program starts, said as a record
// that cannot be read natively is (exit code 91's message).
function fetchRecord(name) {
  var url = new URL(name, location.href);
  var refuse = function (why) { notStarted('cannot read the record ' + name + ': ' + why); };
  // Removed once the record is in place: until then the program waits.
  addRunDependency('raster-replay');
  if (url.origin != location.origin) {
    refuse(url.href + ' is not on the page\'s origin, ' + location.origin + ', so it is not fetched');
    return;
  }
  var failed = function (error) {
    refuse('fetching ' + url.href + ' failed: ' + (error && error.message ? error.message : String(error)));
  };
  fetch(url.href, {mode: 'same-origin', cache: 'no-cache'}).then(function (response) {
    if (!response.ok) {
      refuse('fetching ' + url.href + ' gave ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
      return;
    }
    response.arrayBuffer().then(function (bytes) {
      // Where the program opens the name, from its current directory.
      var file = PATH_FS.resolve(name);
      try {
        FS.mkdirTree(file.substring(0, file.lastIndexOf('/')));
        FS.writeFile(file, new Uint8Array(bytes));
      } catch (e) {
        refuse('it cannot be put at ' + file + ' in the program\'s file system');
        return;
      }
      // The program starts: what it throws is the page's (a rejected promise).
      removeRunDependency('raster-replay');
    }, failed);
  }, failed);
}

// Says why the program does not start: on standard error (the page shows it
// and the console has it) and on the page's status line.
function notStarted(message) {
  (Module['printErr'] || console.error)(Module['thisProgram'] + ': ' + message);
  if (Module['rasterNotStarted']) Module['rasterNotStarted'](message);
}

// Offers the file at path in the program's file system as a download named
// name; false when there is no such file.
Module['rasterDownload'] = function (path, name) {
  if (!FS.analyzePath(path).exists) return false;
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([FS.readFile(path)], {type: 'application/octet-stream'}));
  link.download = name;
  link.click();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  return true;
};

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
  if (typeof process != 'object' || !process.env) {
    if (typeof document != 'object') return;
    var names = filesOut(ENV);
    if (Module['rasterKeyCapture']) names.push(Module['rasterKeyCapture']);
    names.forEach(function (name) { Module['rasterDownload'](name, name.substring(name.lastIndexOf('/') + 1)); });
    return;
  }
  var fs = require('fs');
  filesOut(process.env).forEach(function (name) {
    try {
      fs.writeFileSync(name, FS.readFile(name));
    } catch (e) {
      // The program wrote no such file: nothing to copy.
    }
  });
};
