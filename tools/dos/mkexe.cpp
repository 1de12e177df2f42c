// SPDX-License-Identifier: MIT
// Wraps a tiny-model program image (built to run at offset 100h, like a .COM
// file) in an MS-DOS executable header, so that it loads as an .EXE with
// CS = DS = SS = the program segment prefix.
//
//     korven_mkexe IMAGE MAP OUTPUT
//
// MAP is the linker's map file, from which __stack_top gives the memory the
// program needs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: korven_mkexe IMAGE MAP OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::ifstream map(argv[2]);
    std::string text;
    unsigned long stack_top = 0;
    while (std::getline(map, text)) {
        std::istringstream words(text);
        std::string address, name;
        if (words >> address >> name && name == "__stack_top")
            stack_top = std::strtoul(address.c_str(), nullptr, 16);
    }
    if (image.empty() || stack_top == 0 || stack_top > 0xfff0) {
        std::cerr << "korven_mkexe: no image or no __stack_top in the map\n";
        return 1;
    }
    const unsigned header_size = 32;
    unsigned long file_size = header_size + image.size();
    unsigned long image_end = 0x100 + image.size();
    unsigned long extra = stack_top > image_end ? (stack_top - image_end + 15) / 16 : 0;
    unsigned char h[header_size] = {};
    auto word = [&](unsigned at, unsigned value) {
        h[at] = (unsigned char)(value & 0xff);
        h[at + 1] = (unsigned char)((value >> 8) & 0xff);
    };
    h[0] = 'M';
    h[1] = 'Z';
    word(2, (unsigned)(file_size % 512));
    word(4, (unsigned)((file_size + 511) / 512));
    word(6, 0);  // relocations
    word(8, header_size / 16);  // header paragraphs
    word(0x0a, (unsigned)extra);  // minimum memory past the image
    word(0x0c, 0xffff);  // maximum
    word(0x0e, 0xfff0);  // SS: the program segment prefix
    word(0x10, (unsigned)stack_top);
    word(0x14, 0x100);  // IP
    word(0x16, 0xfff0);  // CS: the program segment prefix
    word(0x18, 0x1c);  // relocation table
    std::ofstream out(argv[3], std::ios::binary);
    out.write((const char *)h, header_size);
    out.write((const char *)image.data(), (std::streamsize)image.size());
    return out ? 0 : 1;
}
