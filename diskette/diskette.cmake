# The diskette's files, listed once: the documents the program shows and its
# configuration file.  The MS-DOS diskette image, the DOSBox tests and the
# install rules all take them from here.
set(KORVEN_DISKETTE_DOCUMENTS DEMO.DOC CONV.DOC ORDER.DOC DEMO.DRC DEMO.NET DEMO.WRL DEMO.BOM)
set(KORVEN_DISKETTE_TEXTS ${KORVEN_DISKETTE_DOCUMENTS} KORVEN.MGR)
# The same documents as a C++ initialiser list of strings, for the tests.
list(JOIN KORVEN_DISKETTE_DOCUMENTS "\",\"" korven_documents_joined)
set(KORVEN_DISKETTE_DOCUMENTS_CXX "\"${korven_documents_joined}\"")
