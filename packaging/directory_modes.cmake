# SPDX-License-Identifier: MIT
# Run by the install script before and after a component's files (cmake
# --install, and cpack for each package): every directory the installation
# creates, and the project's own directories, end up 0755 whatever the
# umask of whoever installs (mkdir applies the umask to the mode CMake asks
# for).  A directory that was already there and is not the project's own
# (~/.local/bin, say) keeps its mode.
#
#   KORVEN_DIRECTORY_STEP  before or after
#   KORVEN_INSTALL_DIRS    the installation's directories, relative to the
#                          prefix
#   KORVEN_OWN_DIRS        the project's own directories among them
set(korven_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(KORVEN_DIRECTORY_STEP STREQUAL "before")
  # Each directory the files will go into, and every parent of it up to the
  # first that exists: the directories this installation will create.
  set(KORVEN_CREATED_DIRS)
  foreach(directory IN LISTS KORVEN_INSTALL_DIRS)
    if(IS_ABSOLUTE "${directory}")
      set(path "$ENV{DESTDIR}${directory}")
    else()
      set(path "${korven_root}/${directory}")
    endif()
    while(NOT EXISTS "${path}")
      list(APPEND KORVEN_CREATED_DIRS "${path}")
      get_filename_component(parent "${path}" DIRECTORY)
      if(parent STREQUAL path)
        break()
      endif()
      set(path "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES KORVEN_CREATED_DIRS)
else()
  set(korven_directories ${KORVEN_CREATED_DIRS})
  foreach(directory IN LISTS KORVEN_OWN_DIRS)
    if(IS_ABSOLUTE "${directory}")
      list(APPEND korven_directories "$ENV{DESTDIR}${directory}")
    else()
      list(APPEND korven_directories "${korven_root}/${directory}")
    endif()
  endforeach()
  foreach(path IN LISTS korven_directories)
    if(IS_DIRECTORY "${path}")
      file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endif()
