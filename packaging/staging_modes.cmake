# SPDX-License-Identifier: MIT
# Run by cpack once the packages' files are in its staging tree
# (CPACK_TEMPORARY_DIRECTORY), before it makes the packages: every directory
# there is 0755, whatever the umask of whoever runs cpack (the files' modes
# are set by the install rules).
file(GLOB_RECURSE korven_staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS korven_staged)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
