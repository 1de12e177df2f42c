# SPDX-License-Identifier: MIT
# The MS-DOS build: KORVEN.COM, the stand-in demonstration programs and the
# diskette image.  Their tests, and the test tools for DOSBox, are built by
# tests/dos/dos.cmake.
#
# The programs are built by the host g++ as 16-bit real-mode code for a 386
# (tiny model: code, data and stack in one segment) and linked by the host
# binutils with platform/dos/dos.ld.  The system's own sources are compiled
# here with these flags, apart from the host build.

set(DOS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos)
set(DOS_OUT ${CMAKE_CURRENT_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${DOS_OUT})

# The 16-bit code takes gcc's flags, whichever compiler builds the host's
# targets (CXX=clang++ builds these with g++ still).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(DOS_CXX ${CMAKE_CXX_COMPILER})
else()
  find_program(DOS_CXX NAMES g++ REQUIRED)
endif()
execute_process(COMMAND ${DOS_CXX} -print-file-name=include
  OUTPUT_VARIABLE DOS_COMPILER_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(DOS_LD NAMES ld REQUIRED)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)

# For a small program: the first three arguments of a call in registers
# (start.S follows it), no frame pointer (EBP is one more register), tables
# aligned only as the processor needs them, not to 32 bytes.
set(DOS_CXX_FLAGS
  -m16 -march=i386 -mregparm=3 -fomit-frame-pointer -malign-data=abi -std=gnu++17 -Os
  -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
  -fno-pic -fno-pie -fno-stack-protector -fno-threadsafe-statics
  -fno-tree-loop-distribute-patterns -fno-jump-tables
  -mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections
  -nostdinc -isystem ${DOS_COMPILER_INCLUDE}
  -I${DOS_DIR}/include -I${CMAKE_CURRENT_SOURCE_DIR}
  ${KORVEN_WARNING_FLAGS})

# dos_compile(<variable> <source>...): compiles each source for DOS and
# appends the object files to <variable>.
function(dos_compile variable)
  set(objects ${${variable}})
  foreach(source ${ARGN})
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" name ${relative})
    set(object ${DOS_OUT}/obj/${name}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_OUT}/obj
      COMMAND ${DOS_CXX} ${DOS_CXX_FLAGS} -MD -MF ${object}.d
              -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for MS-DOS"
      COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${variable} ${objects} PARENT_SCOPE)
endfunction()

# dos_link(<output file> <stack size> <object>...): links a tiny-model
# program; its image starts at offset 100h.
function(dos_link output stack)
  add_custom_command(OUTPUT ${output} ${output}.elf
    COMMAND ${DOS_LD} -m elf_i386 -T ${DOS_DIR}/dos.ld --defsym=STACK_SIZE=${stack}
            --gc-sections -nostdlib -z noexecstack --no-warn-rwx-segments -Map=${output}.map -o ${output}.elf ${ARGN}
    COMMAND ${DOS_OBJCOPY} -O binary ${output}.elf ${output}
    DEPENDS ${ARGN} ${DOS_DIR}/dos.ld
    COMMENT "Linking ${output}"
    VERBATIM)
endfunction()

set(DOS_RUNTIME_SOURCES
  ${DOS_DIR}/start.S
  ${DOS_DIR}/crt.cpp
  ${DOS_DIR}/libc.cpp
  ${DOS_DIR}/format.cpp
  ${DOS_DIR}/rtlib.cpp)
set(DOS_RUNTIME_OBJECTS)
dos_compile(DOS_RUNTIME_OBJECTS ${DOS_RUNTIME_SOURCES})
# One target owns the runtime's objects; the programs that link them wait
# for it, so that a parallel build never compiles an object twice at once.
add_custom_target(korven_dos_runtime ALL DEPENDS ${DOS_RUNTIME_OBJECTS})

set(DOS_KORVEN_OBJECTS)
set(korven_sources ${DOS_DIR}/machine.cpp ${DOS_DIR}/critical_error.cpp)
foreach(source ${KORVEN_PROGRAM_SOURCES})
  list(APPEND korven_sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
endforeach()
dos_compile(DOS_KORVEN_OBJECTS ${korven_sources})
set(KORVEN_COM ${DOS_OUT}/KORVEN.COM)
dos_link(${KORVEN_COM} 0x1000 ${DOS_RUNTIME_OBJECTS} ${DOS_KORVEN_OBJECTS})
add_custom_target(korven_com ALL DEPENDS ${KORVEN_COM})
add_dependencies(korven_com korven_dos_runtime)
# Prints the program's size: cmake --build build --target korven_com_size
add_custom_target(korven_com_size
  COMMAND ${CMAKE_COMMAND} -DFILE=${KORVEN_COM} -P ${DOS_DIR}/size.cmake VERBATIM)
add_dependencies(korven_com_size korven_com)
# Prints where its bytes go, per object, from the link map:
#   cmake --build build --target korven_com_objects
add_custom_target(korven_com_objects
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tools/dos/link_map.py --check ${KORVEN_COM}.map
  VERBATIM)
add_dependencies(korven_com_objects korven_com)

# The stand-ins for the demonstration programs: one MS-DOS executable under
# both names.
add_executable(korven_mkexe ${CMAKE_CURRENT_SOURCE_DIR}/tools/dos/mkexe.cpp)
set(DOS_STANDIN_OBJECTS)
dos_compile(DOS_STANDIN_OBJECTS ${CMAKE_CURRENT_SOURCE_DIR}/tools/dos/standin.cpp)
set(STANDIN_IMAGE ${DOS_OUT}/standin.bin)
dos_link(${STANDIN_IMAGE} 0x800 ${DOS_RUNTIME_OBJECTS} ${DOS_STANDIN_OBJECTS})
set(PLAYBACK_EXE ${DOS_OUT}/PLAYBACK.EXE)
set(INTERACT_EXE ${DOS_OUT}/INTERACT.EXE)
add_custom_command(OUTPUT ${PLAYBACK_EXE} ${INTERACT_EXE}
  COMMAND korven_mkexe ${STANDIN_IMAGE} ${STANDIN_IMAGE}.map ${PLAYBACK_EXE}
  COMMAND ${CMAKE_COMMAND} -E copy ${PLAYBACK_EXE} ${INTERACT_EXE}
  DEPENDS korven_mkexe ${STANDIN_IMAGE}
  COMMENT "Making the stand-in demonstration programs"
  VERBATIM)
add_custom_target(korven_standins ALL DEPENDS ${PLAYBACK_EXE} ${INTERACT_EXE})
add_dependencies(korven_standins korven_dos_runtime)

# The 1.44 MB diskette image (Debian's mtools): KORVEN.COM, the seven
# documents, the sample KORVEN.MGR and the stand-in demonstration programs,
# every file dated with the date of the sources (platform/dos/
# diskette_image.cmake).  Without mtools the rest of the MS-DOS build is
# made, the image and the test that runs it are left out, and building the
# image alone says why.
set(KORVEN_DISKETTE ${DOS_OUT}/KORVEN.IMG)
set(DISKETTE_FILES)
foreach(name IN LISTS KORVEN_DISKETTE_TEXTS)
  list(APPEND DISKETTE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/diskette/${name})
endforeach()
find_program(DOS_MFORMAT mformat)
find_program(DOS_MCOPY mcopy)
set(KORVEN_MTOOLS_MISSING
  "KORVEN.IMG is not made: mformat and mcopy are missing (Debian package mtools)")
if(DOS_MFORMAT AND DOS_MCOPY AND EXISTS "${DOS_MFORMAT}" AND EXISTS "${DOS_MCOPY}")
  set(KORVEN_DISKETTE_IMAGE_ON 1)
  add_custom_command(OUTPUT ${KORVEN_DISKETTE}
    COMMAND ${CMAKE_COMMAND} -DMFORMAT=${DOS_MFORMAT} -DMCOPY=${DOS_MCOPY}
            -DIMAGE=${KORVEN_DISKETTE} -DDATE_FILE=${KORVEN_SOURCE_DATE_FILE}
            -P ${DOS_DIR}/diskette_image.cmake
            ${KORVEN_COM} ${DISKETTE_FILES} ${PLAYBACK_EXE} ${INTERACT_EXE}
    DEPENDS ${KORVEN_COM} ${PLAYBACK_EXE} ${INTERACT_EXE} ${DISKETTE_FILES}
            ${KORVEN_SOURCE_DATE_FILE} ${DOS_DIR}/diskette_image.cmake
    COMMENT "Making the diskette image KORVEN.IMG"
    VERBATIM)
  add_custom_target(korven_diskette ALL DEPENDS ${KORVEN_DISKETTE})
  add_dependencies(korven_diskette korven_com korven_standins korven_source_date)
else()
  set(KORVEN_DISKETTE_IMAGE_ON 0)
  message(STATUS "${KORVEN_MTOOLS_MISSING}")
  add_custom_target(korven_diskette
    COMMAND ${CMAKE_COMMAND} -E echo "${KORVEN_MTOOLS_MISSING}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
