// SPDX-License-Identifier: MIT
// Screenshots of the emulated PC: a screen drawn by the text-mode renderer,
// written as an indexed-colour PNG.  Used by korven-sim and the tests; the
// renderer itself needs no image library.
#ifndef HARNESS_SCREENSHOT_H
#define HARNESS_SCREENSHOT_H

#include <string>

#include "harness/sim.h"
#include "platform/pc/render.h"

// The screen a run ended on, as the user sees it: video memory, the mouse
// pointer where the driver shows it, and the text cursor.  `machine` must
// outlive the result, which points at its video memory.
RenderScreen screenshot_screen(const SimMachine &machine, int cell_width);

// Writes `screen` to `path` as a PNG of 16 palette colours.  The picture
// goes only to a new file or over a regular one; a symbolic link is followed
// to its target, and any other kind of file (a directory, a device, a FIFO)
// is refused and left alone.  The picture is written to a temporary file
// beside its target and renamed onto it, so the target is either the whole
// picture or left as it was.  Returns true, or false with a one-line reason
// in `error`.
bool screenshot_write(const char *path, const RenderScreen &screen, std::string *error);

// Runs the script of `options` once for every count of its tokens, from none
// to all, and writes the screen after each as PREFIX000.png, PREFIX001.png
// and so on: one picture for each screen the user sees, up to the one the
// program ends on.  On a failure the pictures written so far are removed
// and `error` says why.
bool screenshot_sequence(const SimOptions &options, const std::string &prefix, int cell_width,
                         std::string *error);

#endif
