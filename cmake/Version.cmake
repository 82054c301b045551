# talvaron_version: the generated header version/version.h (the version, the built-in receiver ids,
# the udev rule's name and the installed data folder), so that the executables, the Windows
# resource, the installer, the Linux package and the udev rule all take them from one place.
include(GNUInstallDirs)
string(TOUPPER "${TALVARON_RECEIVER_VENDOR_ID}" TALVARON_RECEIVER_VENDOR_ID)
string(TOUPPER "${TALVARON_RECEIVER_PRODUCT_ID}" TALVARON_RECEIVER_PRODUCT_ID)
foreach(id TALVARON_RECEIVER_VENDOR_ID TALVARON_RECEIVER_PRODUCT_ID)
  if(NOT ${id} MATCHES "^[0-9A-F][0-9A-F][0-9A-F][0-9A-F]$")
    message(FATAL_ERROR "${id} must be four hexadecimal digits, not '${${id}}'")
  endif()
endforeach()
set(TALVARON_UDEV_RULE_NAME 70-talvaron.rules)
# The package installs into /usr, where udev reads packaged rules from /usr/lib/udev/rules.d.
set(TALVARON_UDEV_RULES_DIR ${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d)
set(TALVARON_UDEV_RULE_PATH ${TALVARON_UDEV_RULES_DIR}/${TALVARON_UDEV_RULE_NAME})
set(TALVARON_INSTALLED_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/talvaron)

set(TALVARON_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${TALVARON_GENERATED_DIR}/version/version.h @ONLY)
add_library(talvaron_version INTERFACE)
target_include_directories(talvaron_version INTERFACE ${TALVARON_GENERATED_DIR})
