// SPDX-License-Identifier: MIT
// The page's file system, in the module's memory: a root directory, which
// is also the current directory, and the directories that the names of its
// files make.  The diskette's files are built in (web_files.h), but for the
// documents, which the page fetches once its first screen is there: they
// are listed and have their sizes from the start, and a document opened
// before its bytes are there waits for them (the page then tries the fetch
// again if it had failed); when they cannot be had, the document cannot be
// opened, as on a diskette without it.  The page can replace the files
// with the user's own before the program starts.  The C library's calls
// for files end here: open, read, seek, close, the stat family, the
// directory's entries, unlink and chdir; the module needs no file system
// of its own.
#include <dirent.h>
#include <emscripten.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include "platform/web/web_files.h"

// The page's side: returns once the page's fetch of the documents has
// ended, whether or not it brought them.
EM_JS(void, page_documents_wait, (void),
      { Asyncify.handleSleep(function(wake) { korvenDocuments.wait(wake); }); });

namespace {

enum { FILES_MAX = 32, NAME_MAX_BYTES = 64, HANDLES_MAX = 32, FIRST_HANDLE = 3 };
enum { ROOT_INODE = 1 };
// As much of the user's own files as a 1.44 MB diskette holds.
enum { OWN_BYTES = 1474560 };

struct WebFile {
    char name[NAME_MAX_BYTES];
    const uint8_t *data;
    uint32_t size;
    int used;
    int waiting;  // its bytes are still to come from the page
};

struct Handle {
    int open;
    int directory;
    int file;  // the file's index, for a file
    uint32_t position;  // the byte, or for a directory the entry
    char path[NAME_MAX_BYTES];  // a directory's canonical path
};

WebFile files[FILES_MAX];
int files_made = 0;
Handle handles[HANDLES_MAX];
uint8_t own_bytes[OWN_BYTES];
uint32_t own_used = 0;
char name_buffer[NAME_MAX_BYTES];

void make_built_in(void)
{
    if (files_made)
        return;
    files_made = 1;
    for (int i = 0; i < web_diskette_count && i < FILES_MAX; i++) {
        strcpy(files[i].name, web_diskette[i].name);
        files[i].data = web_diskette[i].data;
        files[i].size = web_diskette[i].size;
        files[i].used = 1;
        files[i].waiting = web_diskette[i].fetched;
    }
}

// Whether a file's bytes are there, after waiting for the page's fetch if
// they were still to come.
int file_ready(int index)
{
    if (!files[index].waiting)
        return 1;
    web_draw_now();
    page_documents_wait();
    return !files[index].waiting;
}

// A path as the file system keeps names: relative to the root, without
// empty, "." and ".." parts; 0 when it is too long.
int canonical(const char *path, char *out)
{
    size_t used = 0;
    while (*path) {
        while (*path == '/')
            path++;
        size_t n = 0;
        while (path[n] && path[n] != '/')
            n++;
        if (n == 1 && path[0] == '.') {
            // this directory
        } else if (n == 2 && path[0] == '.' && path[1] == '.') {
            while (used > 0 && out[used - 1] != '/')
                used--;
            if (used > 0)
                used--;
        } else if (n) {
            if (used + (used ? 1 : 0) + n >= NAME_MAX_BYTES)
                return 0;
            if (used)
                out[used++] = '/';
            memcpy(out + used, path, n);
            used += n;
        }
        path += n;
    }
    out[used] = 0;
    return 1;
}

// Whether a file's name lies in the directory (canonical, "" the root),
// and the part of it below: the file's own name or a subdirectory's.
const char *below(const char *name, const char *directory)
{
    size_t n = strlen(directory);
    if (!n)
        return name;
    return strncmp(name, directory, n) == 0 && name[n] == '/' ? name + n + 1 : 0;
}

int find_file(const char *name)
{
    make_built_in();
    for (int i = 0; i < FILES_MAX; i++) {
        if (files[i].used && !strcmp(files[i].name, name))
            return i;
    }
    return -1;
}

// What a path names: a file (its index) or a directory (DIRECTORY, its
// canonical path in `path`), or a negative error number.
enum { DIRECTORY = FILES_MAX };
long look_up(const char *given, char *path)
{
    if (!given)
        return -EFAULT;
    if (!canonical(given, path))
        return -ENAMETOOLONG;
    if (!*path)
        return DIRECTORY;
    int found = find_file(path);
    if (found >= 0)
        return found;
    for (int i = 0; i < FILES_MAX; i++) {
        if (files[i].used && below(files[i].name, path))
            return DIRECTORY;
    }
    return -ENOENT;
}

ino_t directory_inode(const char *path)
{
    if (!*path)
        return ROOT_INODE;
    for (int i = 0; i < FILES_MAX; i++) {
        if (files[i].used && below(files[i].name, path))
            return (ino_t)(ROOT_INODE + 1 + FILES_MAX + i);
    }
    return ROOT_INODE;
}

void describe(long entry, const char *path, struct stat *st)
{
    memset(st, 0, sizeof *st);
    st->st_nlink = 1;
    st->st_blksize = 4096;
    if (entry == DIRECTORY) {
        st->st_mode = S_IFDIR | 0777;
        st->st_ino = directory_inode(path);
        st->st_size = 4096;
    } else {
        const WebFile &f = files[entry];
        st->st_mode = S_IFREG | 0666;
        st->st_ino = (ino_t)(ROOT_INODE + 1 + entry);
        st->st_size = (off_t)f.size;
        st->st_blocks = (blkcnt_t)((f.size + 511) / 512);
    }
}

Handle *handle_of(long fd)
{
    if (fd < FIRST_HANDLE || fd >= HANDLES_MAX || !handles[fd].open)
        return 0;
    return &handles[fd];
}

}  // namespace

extern "C" {

long __syscall_open(long path, long flags, ...)
{
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)))
        return -EROFS;
    char canonical_path[NAME_MAX_BYTES];
    long entry = look_up((const char *)path, canonical_path);
    if (entry < 0)
        return entry;
    if ((flags & O_DIRECTORY) && entry != DIRECTORY)
        return -ENOTDIR;
    if (entry != DIRECTORY && !file_ready((int)entry))
        return -ENOENT;
    for (long fd = FIRST_HANDLE; fd < HANDLES_MAX; fd++) {
        Handle &h = handles[fd];
        if (!h.open) {
            h.open = 1;
            h.directory = entry == DIRECTORY;
            h.file = h.directory ? 0 : (int)entry;
            h.position = 0;
            strcpy(h.path, h.directory ? canonical_path : "");
            return fd;
        }
    }
    return -EMFILE;
}

long __syscall_fcntl64(long fd, long, ...)
{
    return handle_of(fd) ? 0 : -EBADF;
}

long __syscall_stat64(long path, long buf)
{
    char canonical_path[NAME_MAX_BYTES];
    long entry = look_up((const char *)path, canonical_path);
    if (entry < 0)
        return entry;
    describe(entry, canonical_path, (struct stat *)buf);
    return 0;
}

long __syscall_lstat64(long path, long buf)
{
    return __syscall_stat64(path, buf);
}

long __syscall_fstat64(long fd, long buf)
{
    Handle *h = handle_of(fd);
    if (!h)
        return -EBADF;
    describe(h->directory ? DIRECTORY : h->file, h->path, (struct stat *)buf);
    return 0;
}

long __syscall_fstatat64(long dirfd, long path, long buf, long flags)
{
    const char *p = (const char *)path;
    if ((flags & AT_EMPTY_PATH) && p && !*p)
        return __syscall_fstat64(dirfd, buf);
    if (dirfd != AT_FDCWD && p && *p != '/') {
        Handle *h = handle_of(dirfd);
        if (!h)
            return -EBADF;
        if (!h->directory)
            return -ENOTDIR;
        char joined[2 * NAME_MAX_BYTES + 2];
        strcpy(joined, h->path);
        strcat(joined, "/");
        strncat(joined, p, NAME_MAX_BYTES);
        return __syscall_stat64((long)joined, buf);
    }
    return __syscall_stat64(path, buf);
}

long __syscall_getdents64(long fd, long dirp, long count)
{
    Handle *h = handle_of(fd);
    if (!h)
        return -EBADF;
    if (!h->directory)
        return -ENOTDIR;
    make_built_in();
    uint8_t *out = (uint8_t *)dirp;
    long used = 0;
    for (; h->position < FILES_MAX; h->position++) {
        const WebFile &f = files[h->position];
        const char *rest = f.used ? below(f.name, h->path) : 0;
        if (!rest)
            continue;
        // A subdirectory is listed once, at its first file.
        size_t n = strcspn(rest, "/");
        int is_directory = rest[n] == '/', listed = 0;
        for (uint32_t i = 0; is_directory && i < h->position && !listed; i++) {
            const char *other = files[i].used ? below(files[i].name, h->path) : 0;
            listed = other && !strncmp(other, rest, n) && other[n] == '/';
        }
        if (listed)
            continue;
        size_t length = offsetof(struct dirent, d_name) + n + 1;
        size_t record = (length + 7) & ~(size_t)7;
        if ((size_t)used + record > (size_t)count)
            break;
        struct dirent entry;
        memset(&entry, 0, sizeof entry);
        entry.d_ino = (ino_t)(ROOT_INODE + 1 + (is_directory ? FILES_MAX : 0) + h->position);
        entry.d_off = (off_t)(h->position + 1);
        entry.d_reclen = (unsigned short)record;
        entry.d_type = is_directory ? DT_DIR : DT_REG;
        memcpy(entry.d_name, rest, n);
        memcpy(out + used, &entry, length);
        used += (long)record;
    }
    if (!used && h->position < FILES_MAX)
        return -EINVAL;  // the buffer holds not even one entry
    return used;
}

long __syscall_unlink(long path)
{
    char canonical_path[NAME_MAX_BYTES];
    long entry = look_up((const char *)path, canonical_path);
    if (entry < 0)
        return entry;
    if (entry == DIRECTORY)
        return -EISDIR;
    files[entry].used = 0;
    return 0;
}

// The root is the current directory, and stays it.
long __syscall_chdir(long path)
{
    char canonical_path[NAME_MAX_BYTES];
    long entry = look_up((const char *)path, canonical_path);
    if (entry < 0)
        return entry;
    if (entry != DIRECTORY)
        return -ENOTDIR;
    return *canonical_path ? -EACCES : 0;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t *iovs, size_t iovs_len,
                              __wasi_size_t *nread)
{
    Handle *h = handle_of((long)fd);
    if (!h)
        return __WASI_ERRNO_BADF;
    if (h->directory)
        return __WASI_ERRNO_ISDIR;
    const WebFile &f = files[h->file];
    size_t got = 0;
    for (size_t i = 0; i < iovs_len; i++) {
        uint32_t left = h->position < f.size ? f.size - h->position : 0;
        size_t n = iovs[i].buf_len < left ? iovs[i].buf_len : left;
        memcpy(iovs[i].buf, f.data + h->position, n);
        h->position += (uint32_t)n;
        got += n;
    }
    *nread = got;
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t *newoffset)
{
    Handle *h = handle_of((long)fd);
    if (!h)
        return __WASI_ERRNO_BADF;
    int64_t base = -1;
    if (whence == __WASI_WHENCE_SET)
        base = 0;
    else if (whence == __WASI_WHENCE_CUR)
        base = (int64_t)h->position;
    else if (whence == __WASI_WHENCE_END && !h->directory)
        base = (int64_t)files[h->file].size;
    if (base < 0)
        return __WASI_ERRNO_INVAL;
    int64_t at = base + offset;
    if (at < 0 || at > (int64_t)UINT32_MAX)
        return __WASI_ERRNO_INVAL;
    h->position = (uint32_t)at;
    *newoffset = (__wasi_filesize_t)at;
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd)
{
    Handle *h = handle_of((long)fd);
    if (!h)
        return __WASI_ERRNO_BADF;
    h->open = 0;
    return __WASI_ERRNO_SUCCESS;
}

}  // extern "C"

// What the page calls before the program starts, to put the user's own
// diskette in place of the built-in one.
extern "C" {

// The buffer the page writes a file's name into (NUL-terminated, at most
// 63 bytes).
EMSCRIPTEN_KEEPALIVE char *web_file_name(void)
{
    return name_buffer;
}

// Removes the file of that name, if there is one.
EMSCRIPTEN_KEEPALIVE void web_file_remove(void)
{
    name_buffer[NAME_MAX_BYTES - 1] = 0;
    char path[NAME_MAX_BYTES];
    int found = canonical(name_buffer, path) ? find_file(path) : -1;
    if (found >= 0)
        files[found].used = 0;
}

// Makes a file of that name and size (a path from the root, whose
// directories come with it), replacing one of the same name, and returns
// where the page puts its bytes; 0 when it does not fit.
EMSCRIPTEN_KEEPALIVE uint8_t *web_file_make(uint32_t size)
{
    name_buffer[NAME_MAX_BYTES - 1] = 0;
    char path[NAME_MAX_BYTES];
    if (!canonical(name_buffer, path) || !*path || size > OWN_BYTES - own_used)
        return 0;
    int found = find_file(path);
    if (found >= 0)
        files[found].used = 0;
    for (int i = 0; i < FILES_MAX; i++) {
        if (!files[i].used) {
            strcpy(files[i].name, path);
            files[i].data = own_bytes + own_used;
            files[i].size = size;
            files[i].used = 1;
            files[i].waiting = 0;
            own_used += size;
            return own_bytes + own_used - size;
        }
    }
    return 0;
}

}  // extern "C"

// What the page calls with the fetched documents.
extern "C" {

// How many files still wait for their bytes: none once the documents are
// there, or when the user's own diskette or the address left them off.
EMSCRIPTEN_KEEPALIVE int web_fetched_waiting(void)
{
    make_built_in();
    int count = 0;
    for (int i = 0; i < FILES_MAX; i++)
        count += files[i].used && files[i].waiting;
    return count;
}

// Where the page puts the fetched files' bytes, all of them one after
// another: 0 when `size` is not theirs (the server sent something else).
EMSCRIPTEN_KEEPALIVE uint8_t *web_fetched_room(uint32_t size)
{
    return size == web_fetched_size ? web_fetched_bytes : 0;
}

// The page has put them in place.
EMSCRIPTEN_KEEPALIVE void web_fetched_arrived(void)
{
    for (int i = 0; i < FILES_MAX; i++)
        files[i].waiting = 0;
}

}  // extern "C"
