# SPDX-License-Identifier: MIT
# The diskette's files, listed once: the documents the program shows, its
# configuration file and the stand-ins for the demonstration programs.  The
# MS-DOS diskette image, the page for web browsers, the DOSBox tests, the
# install rules and korven's test for a diskette directory all take them
# from here; a test fails on a file of this folder left out.
set(KORVEN_DISKETTE_DOCUMENTS DEMO.DOC CONV.DOC ORDER.DOC DEMO.DRC DEMO.NET DEMO.WRL DEMO.BOM)
set(KORVEN_DISKETTE_TEXTS ${KORVEN_DISKETTE_DOCUMENTS} KORVEN.MGR)
# The stand-ins for the two demonstration programs, and every file of the
# folder the diskette holds.
set(KORVEN_DISKETTE_STAND_INS PLAYBACK.EXE INTERACT.EXE)
set(KORVEN_DISKETTE_FILES ${KORVEN_DISKETTE_TEXTS} ${KORVEN_DISKETTE_STAND_INS})
# The same lists as C++ initialiser lists of strings.
list(JOIN KORVEN_DISKETTE_DOCUMENTS "\",\"" korven_documents_joined)
set(KORVEN_DISKETTE_DOCUMENTS_CXX "\"${korven_documents_joined}\"")
list(JOIN KORVEN_DISKETTE_TEXTS "\",\"" korven_texts_joined)
set(KORVEN_DISKETTE_TEXTS_CXX "\"${korven_texts_joined}\"")
list(JOIN KORVEN_DISKETTE_FILES "\",\"" korven_files_joined)
set(KORVEN_DISKETTE_FILES_CXX "\"${korven_files_joined}\"")
