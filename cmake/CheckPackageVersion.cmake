# Fails unless the pages' package.json and package-lock.json carry VERSION, the version
# project() declares. Run as: cmake -DVERSION=<v> -DWEB_DIR=<web> -P CheckPackageVersion.cmake
file(READ "${WEB_DIR}/package.json" package)
string(JSON package_version GET "${package}" version)
file(READ "${WEB_DIR}/package-lock.json" lock)
string(JSON lock_version GET "${lock}" version)
string(JSON lock_root_version GET "${lock}" packages "" version)
foreach(found IN ITEMS package_version lock_version lock_root_version)
  if(NOT "${${found}}" STREQUAL "${VERSION}")
    message(FATAL_ERROR "${found} is \"${${found}}\", the project's version is \"${VERSION}\"")
  endif()
endforeach()
message(STATUS "web/package.json and package-lock.json carry version ${VERSION}")
