// SPDX-License-Identifier: MIT
#include "harness/screenshot.h"

#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// Turns the emulated machine's final state into PNG files, one for a single screen or a numbered
// series for a script. A machine becomes a RenderScreen that borrows its video memory, the
// renderer fills a buffer with one palette index a byte, and encode() packs that buffer through
// libpng into a temporary file. Failures travel back as a false return with a reason in the
// caller's string. A series replays the script from power-on for each picture, so its runs share
// nothing but the list of files written.
RenderScreen screenshot_screen(const SimMachine &machine, int cell_width)
{
    RenderScreen screen;
    screen.cells = machine.video;
    screen.video_mode = machine.video_mode;
    screen.cell_width = cell_width;
    screen.cursor_column = machine.cursor_column;
    screen.cursor_row = machine.cursor_row;
    screen.cursor_start = machine.cursor_start;
    screen.cursor_end = machine.cursor_end;
    const PcMouse &m = machine.mouse;
    // The mouse position is in pixels of 8 by 8 cells: with 80 columns, x 16 and y 24 give 3 * 80
    // + 2 = cell 242. The value -1 means no pointer is drawn.
    screen.pointer_cell =
        m.installed && m.hide_count == 0 ? m.y / 8 * RENDER_COLUMNS + m.x / 8 : -1;
    return screen;
}

namespace {

// libpng's report of a failed write, kept for the caller.
void png_failed(png_structp png, png_const_charp message)
{
    std::string *error = (std::string *)png_get_error_ptr(png);
    if (error && error->empty())
        *error = message;
    // libpng requires its error handler not to return; the jump lands at the setjmp in encode().
    png_longjmp(png, 1);
}

void png_warned(png_structp /*png*/, png_const_charp /*message*/) {}

// Encodes the pixels into `file`; false with a reason in `error`.
bool encode(FILE *file, const std::vector<uint8_t> &pixels, int width, const RenderRgb *palette,
            std::string *error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, png_failed, png_warned);
    if (!png) {
        *error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, 0);
        *error = "out of memory";
        return false;
    }
    // The rows point into `pixels` without copying, so the buffer must outlive the write. The
    // vector is built before the setjmp, so a jump back skips no constructor or destructor.
    std::vector<png_bytep> rows(RENDER_HEIGHT);
    for (int y = 0; y < RENDER_HEIGHT; y++)
        rows[(size_t)y] = (png_bytep)&pixels[(size_t)y * (size_t)width];
    png_color colours[RENDER_PALETTE_SIZE];
    for (int i = 0; i < RENDER_PALETTE_SIZE; i++)
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    // The first pass gives 0 and goes on; an error in a libpng call below comes back here with a
    // nonzero value, the reason already stored by png_failed.
    if (setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp): libpng reports its errors so
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, RENDER_HEIGHT, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, RENDER_PALETTE_SIZE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // One palette index a byte in, four bits a pixel in the file.
    png_set_packing(png);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// What kind of file a mode is, for a refusal.
const char *kind_of_file(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The file a picture for `path` goes to: `path` itself, or where its chain
// of symbolic links ends (a link that leads nowhere yet names the new file).
// False, with the reason in `error`, when that is anything but a regular
// file or a new path.
bool picture_target(const char *path, std::string *target, std::string *error)
{
    *target = path;
    for (int links = 0;; links++) {
        struct stat st;
        if (lstat(target->c_str(), &st) != 0) {
            // A missing directory also ends here; mkstemp then fails in screenshot_write and
            // reports it.
            if (errno == ENOENT)
                return true;  // a new file
            *error = std::string(path) + ": " + strerror(errno);
            return false;
        }
        if (S_ISREG(st.st_mode))
            return true;
        if (!S_ISLNK(st.st_mode)) {
            *error = std::string(path) + ": " + kind_of_file(st.st_mode) +
                     ", not a regular file: a picture is not written there";
            return false;
        }
        // Forty links are followed and the next is refused, which also ends a cycle of links.
        if (links == 40) {
            *error = std::string(path) + ": " + strerror(ELOOP);
            return false;
        }
        char link[4096];
        ssize_t length = readlink(target->c_str(), link, sizeof link - 1);
        if (length < 0) {
            *error = std::string(path) + ": " + strerror(errno);
            return false;
        }
        // readlink adds no terminator, hence the byte held back from its size.
        link[length] = 0;
        // A relative link counts from the directory that holds it: out/a.png linking to b.png
        // becomes out/b.png.
        size_t slash = target->rfind('/');
        if (link[0] == '/' || slash == std::string::npos)
            *target = link;
        else
            *target = target->substr(0, slash + 1) + link;
    }
}

}  // namespace

bool screenshot_write(const char *path, const RenderScreen &screen, std::string *error)
{
    error->clear();
    std::string target;
    if (!picture_target(path, &target, error))
        return false;
    int width = render_width(screen.cell_width);
    std::vector<uint8_t> pixels((size_t)width * RENDER_HEIGHT);
    render_screen(&screen, pixels.data(), width);

    // Built from the resolved target, so the rename stays in one directory and a symbolic link at
    // `path` survives.
    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = std::string(path) + ": " + strerror(errno);
        return false;
    }
    // The picture gets the permissions of a newly created file.
    mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. With mask 022 the mode
    // becomes 0644 instead of mkstemp's 0600.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        *error = std::string(path) + ": " + strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    std::string reason;
    bool written = encode(file, pixels, width, render_palette(screen.video_mode), &reason);
    // Buffered bytes may fail only now, for instance on a full disk. An earlier reason from
    // encode() is kept.
    if (fflush(file) != 0 && written) {
        written = false;
        reason = strerror(errno);
    }
    // Closes the descriptor too, and runs even after a failure.
    if (fclose(file) != 0 && written) {
        written = false;
        reason = strerror(errno);
    }
    if (written && rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        reason = strerror(errno);
    }
    if (!written) {
        unlink(temporary.c_str());
        *error = std::string(path) + ": " + (reason.empty() ? "cannot be written" : reason);
        return false;
    }
    return true;
}

bool screenshot_sequence(const SimOptions &options, const std::string &prefix, int cell_width,
                         std::string *error)
{
    std::vector<std::string> tokens = sim_tokens(options.keys);
    std::vector<std::string> written;
    SimOptions run = options;
    run.keys.clear();
    // The bound is inclusive: the script "a b" gives three runs, with "", "a" and "a b".
    for (size_t count = 0; count <= tokens.size(); count++) {
        if (count > 0)
            run.keys += (count > 1 ? " " : "") + tokens[count - 1];
        SimResult result = sim_run(run);
        bool ended = result.outcome != SIM_RUNNING;
        // A program that exited or was replaced still has a last screen to draw; these three
        // outcomes have none.
        bool failed = result.outcome == SIM_BAD_SCRIPT || result.outcome == SIM_HUNG ||
                      result.outcome == SIM_CRASHED;
        bool ok = !failed;
        if (failed) {
            *error = result.error;
        } else {
            char number[16];
            snprintf(number, sizeof number, "%03zu", count);
            std::string path = prefix + number + ".png";
            RenderScreen screen = screenshot_screen(result, cell_width);
            ok = screenshot_write(path.c_str(), screen, error);
            if (ok)
                written.push_back(path);
        }
        // The failing picture is not in `written`, as screenshot_write removes its own temporary
        // file.
        if (!ok) {
            for (const std::string &path : written)
                unlink(path.c_str());
            return false;
        }
        // Further tokens would go unused once the program has ended, and would repeat the same
        // picture.
        if (ended)
            break;
    }
    return true;
}
