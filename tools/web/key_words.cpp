// SPDX-License-Identifier: MIT
// The page's table of key words, written from the one key table
// (platform/keys.h) when the page is built, so that the page gives the PC
// exactly the words the program, the terminal and the scripts know.  A host
// tool of the web build:
//
//   korven-key-words OUT.js   writes the script that defines KORVEN_KEY_WORDS
#include <stdio.h>

#include "platform/keys.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: korven-key-words OUT.js\n", stderr);
        return 2;
    }
    FILE *out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 1;
    }
    // The written file's own licence line (REUSE-IgnoreStart: not this file's).
    fputs("// SPDX-License-Identifier: MIT\n"
          "// Written by korven-key-words from platform/keys.h: the BIOS key word\n"
          "// (scan code high, character low) of each key the scripts name.\n"
          "var KORVEN_KEY_WORDS = {\n",
          out);
    // REUSE-IgnoreEnd
    for (int i = 0; i < KEY_NAME_COUNT; i++)
        fprintf(out, "    %s: 0x%04X%s\n", KEY_NAMES[i].name, KEY_NAMES[i].word,
                i + 1 < KEY_NAME_COUNT ? "," : "");
    fputs("};\n", out);
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
