// SPDX-License-Identifier: MIT
// Fuzz target: the C library of the MS-DOS build, compiled for the host.
// The formatter and the string functions are compared with the host's C
// library; the environment block, the command tail and the word splitter,
// which the host library has not, with plain models of their rules.  Every
// buffer is allocated at its exact size, so that a read or a write past its
// end is caught.
//
// Input: a byte that picks the part, then the part's bytes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/dos/rtlib.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

struct Bytes {
    const uint8_t *data;
    size_t size;
    uint8_t byte()
    {
        if (size == 0)
            return 0;
        size--;
        return *data++;
    }
    // Up to `max` bytes ended by a NUL byte of the input (or its end).
    std::string text(size_t max)
    {
        std::string s;
        while (size > 0 && s.size() < max) {
            uint8_t b = byte();
            if (b == 0)
                break;
            s += (char)b;
        }
        return s;
    }
    long number()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v = v << 8 | byte();
        return (long)(int32_t)v;
    }
};

// ---- formatting ---------------------------------------------------------

struct Argument {
    char type;  // 'i' int, 'l' long, 's' string
    long number;
    const char *text;
};

std::vector<Argument> arguments;
std::string format;

int sign(int v)
{
    return (v > 0) - (v < 0);
}

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

template <typename... A> void compare_format(A... a)
{
    static const size_t sizes[] = {0, 1, 7, 80, 400};
    for (size_t size : sizes) {
        std::vector<char> ours(size + 1, 'Z'), theirs(size + 1, 'Z');
        int n = rt_snprintf(ours.data(), size, format.c_str(), a...);
        int m = snprintf(theirs.data(), size, format.c_str(), a...);
        if (n != m || ours != theirs) {
            fprintf(stderr, "format \"%s\" size %zu: %d \"%.*s\" against %d \"%.*s\"\n",
                    format.c_str(), size, n, (int)size, ours.data(), m, (int)size, theirs.data());
            fuzz_finding("the formatter differs from the host's");
        }
    }
}

// Passes the arguments with their own types (at most four).
template <int Left, typename... A> void call_with(size_t i, A... a)
{
    if (i == arguments.size()) {
        compare_format(a...);
        return;
    }
    if constexpr (Left > 0) {
        const Argument &g = arguments[i];
        if (g.type == 'i')
            call_with<Left - 1>(i + 1, a..., (int)g.number);
        else if (g.type == 'l')
            call_with<Left - 1>(i + 1, a..., g.number);
        else
            call_with<Left - 1>(i + 1, a..., g.text);
    }
}

// One conversion of the forms the program and its tools use, with the flag,
// width, precision and length each allows (a precision only for strings).
void add_conversion(Bytes &in, std::vector<std::string> &texts)
{
    static const char conversions[] = "dusc%";
    uint8_t what = in.byte();
    char conversion = conversions[what % 5];
    uint8_t flags = in.byte();
    format += '%';
    if (conversion == '%') {
        format += '%';
        return;
    }
    if (flags & 1)
        format += '-';
    uint8_t width = in.byte();
    if (flags & 16) {
        format += '*';
        arguments.push_back({'i', (long)(int8_t)width, 0});
    } else if (width % 100) {
        format += std::to_string(width % 100);
    }
    if (conversion == 's' && (flags & 32)) {
        uint8_t precision = in.byte();
        format += '.';
        if (flags & 64) {
            format += '*';
            arguments.push_back({'i', (long)(int8_t)precision, 0});
        } else {
            format += std::to_string(precision % 100);
        }
    }
    if (conversion == 's') {
        texts.push_back(in.text(90));
        arguments.push_back({'s', 0, 0});
    } else if (conversion == 'c') {
        format += 'c';
        arguments.push_back({'i', in.byte(), 0});
        return;
    } else {
        bool is_long = (what / 5) % 2;
        if (is_long)
            format += 'l';
        long v = in.number();
        arguments.push_back({is_long ? 'l' : 'i', is_long ? v * 65537 : v, 0});
    }
    format += conversion;
}

// Text between conversions, without a '%' of its own.
std::string literal(std::string s)
{
    for (char &c : s) {
        if (c == '%')
            c = '_';
    }
    return s;
}

void fuzz_format(Bytes in)
{
    // The formats of the program itself, with any values, then formats
    // made of up to two conversions and text.
    static const char *const own[] = {"%-76.76s",
                                      "%-*s",
                                      "%-*.*s",
                                      " %-*s ",
                                      "Unable to access %s",
                                      "%6c%6c    <PgUp>",
                                      "%s  Page  %d  of  %d...",
                                      "Page  %3d      ...more..."};
    std::vector<std::string> texts;
    arguments.clear();
    uint8_t pick = in.byte();
    if (pick < 128) {
        format = own[pick % 8];
        for (size_t i = 0; i + 1 < format.size(); i++) {
            if (format[i] != '%')
                continue;
            size_t j = i + 1;
            while (j < format.size() && strchr("-.0123456789*", format[j])) {
                if (format[j] == '*')
                    arguments.push_back({'i', (long)(int8_t)in.byte(), 0});
                j++;
            }
            if (format[j] == 's') {
                texts.push_back(in.text(100));
                arguments.push_back({'s', 0, 0});
            } else if (format[j] == 'c') {
                arguments.push_back({'i', in.byte(), 0});
            } else {
                arguments.push_back({'i', in.number(), 0});
            }
            i = j;
        }
    } else {
        format = literal(in.text(8));
        for (int k = 0; k < 2 && in.size > 0; k++) {
            add_conversion(in, texts);
            format += literal(in.text(4));
        }
    }
    size_t t = 0;
    for (Argument &a : arguments) {
        if (a.type == 's')
            a.text = texts[t++].c_str();
    }
    if (arguments.size() > 4)
        return;
    call_with<4>(0);
}

// ---- strings -------------------------------------------------------------

// A copy of the text in a buffer of exactly its size.
char *exact(const std::string &s)
{
    char *p = (char *)malloc(s.size() + 1);
    memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

void fuzz_strings(Bytes in)
{
    std::string a = in.text(200), b = in.text(200);
    size_t n = in.byte();
    int c = in.byte();
    char *pa = exact(a), *pb = exact(b);
    if (rt_strlen(pa) != strlen(pa))
        fuzz_finding("strlen differs");
    if (sign(rt_strcmp(pa, pb)) != sign(strcmp(pa, pb)))
        fuzz_finding("strcmp differs");
    if (sign(rt_strncmp(pa, pb, n)) != sign(strncmp(pa, pb, n)))
        fuzz_finding("strncmp differs");
    if (rt_strchr(pa, c) != strchr(pa, c))
        fuzz_finding("strchr differs");
    size_t shorter = a.size() < b.size() ? a.size() : b.size();
    if (sign(rt_memcmp(pa, pb, shorter)) != sign(memcmp(pa, pb, shorter)))
        fuzz_finding("memcmp differs");

    // Copies into buffers of exactly the room they need.
    std::string joined = a + b;
    char *to = (char *)malloc(joined.size() + 1);
    if (rt_strcpy(to, pa) != to || rt_strcat(to, pb) != to || joined != to)
        fuzz_finding("strcpy or strcat differs");
    free(to);
    std::vector<char> ours(n + 1, 'Z'), theirs(n + 1, 'Z');
    rt_strncpy(ours.data(), pa, n);
    strncpy(theirs.data(), pa, n);
    if (ours != theirs)
        fuzz_finding("strncpy differs");

    // Overlapping moves, both ways.
    std::vector<uint8_t> mine(joined.begin(), joined.end()), host = mine;
    size_t size = mine.size();
    if (size > 0) {
        size_t from = (size_t)c % size, into = n % size;
        size_t count = size - (from > into ? from : into);
        rt_memmove(mine.data() + into, mine.data() + from, count);
        memmove(host.data() + into, host.data() + from, count);
        if (mine != host)
            fuzz_finding("memmove differs");
        rt_memset(mine.data() + into, c, count);
        memset(host.data() + into, c, count);
        rt_memcpy(mine.data(), pb, b.size() < size ? b.size() : size);
        memcpy(host.data(), pb, b.size() < size ? b.size() : size);
        if (mine != host)
            fuzz_finding("memset or memcpy differs");
    }
    free(pa);
    free(pb);
}

// ---- environment block, command tail, words ---------------------------------

void fuzz_environment(Bytes in)
{
    std::string name = in.text(12);
    size_t size = in.size;
    char *block = (char *)malloc(size ? size : 1);
    memcpy(block, in.data, size);
    // The model: strings one after another within the block; an empty one
    // ends them, and one that the bound cuts is not taken.
    const char *want = 0;
    size_t length = 0, at = 0;
    bool ended = false;
    while (!ended) {
        const void *nul = memchr(block + at, 0, size - at);
        if (!nul)
            break;
        size_t n = (size_t)((const char *)nul - (block + at));
        if (n == 0)
            ended = true;
        else if (!want && !name.empty() && n > name.size() && block[at + name.size()] == '=' &&
                 memcmp(block + at, name.c_str(), name.size()) == 0)
            want = block + at + name.size() + 1;
        at += n + 1;
        length = at;
    }
    if (rt_env_lookup(block, size, name.c_str()) != want)
        fuzz_finding("the environment lookup found another value than the block holds");
    if (rt_env_length(block, size) != length)
        fuzz_finding("the environment block's length is wrong");
    free(block);
}

void fuzz_command_line(Bytes in)
{
    std::vector<std::string> words;
    while (in.size > 0 && words.size() < 12)
        words.push_back(in.text(150));
    std::vector<const char *> argv = {"KORVEN.COM"};
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    argv.push_back(0);
    std::string want;
    for (size_t i = 1; argv[i] && argv[i][0]; i++)
        want += std::string(" ") + argv[i];
    char *tail = (char *)malloc(RT_TAIL_SIZE);
    int n = rt_build_tail(argv.data(), tail);
    if (want.size() > RT_TAIL_TEXT) {
        if (n != -1)
            fuzz_finding("a command tail too long for its 126 characters was built");
    } else if (n != (int)want.size() || (uint8_t)tail[0] != n ||
               memcmp(tail + 1, want.data(), want.size()) != 0 || tail[1 + n] != '\r') {
        fuzz_finding("the command tail is not the arguments after one blank each");
    }
    free(tail);

    // The words of a text, as blanks and tabs separate them.
    std::string text = words.empty() ? "" : words[0];
    char *p = exact(text);
    char *found[8];
    int count = rt_split_words(p, found, 8);
    std::vector<std::string> model;
    size_t i = 0;
    while (model.size() < 8) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            i++;
        if (i >= text.size())
            break;
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t')
            j++;
        model.push_back(text.substr(i, j - i));
        i = j;
    }
    if (count != (int)model.size())
        fuzz_finding("the text was split into another number of words");
    for (int k = 0; k < count; k++) {
        if (model[(size_t)k] != found[k])
            fuzz_finding("a word of the split is not the text's");
    }
    free(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Bytes in = {data + 1, size - 1};
    switch (data[0] % 4) {
    case 0:
        fuzz_format(in);
        break;
    case 1:
        fuzz_strings(in);
        break;
    case 2:
        fuzz_environment(in);
        break;
    default:
        fuzz_command_line(in);
        break;
    }
    return 0;
}
