# CPack's pre-build script: a cross build's .deb must carry the target's
# Debian architecture, from its row of cmake/targets.txt. Without one,
# CPack would label it with the build machine's; it stops instead.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_GUARDED_DEMO_CROSSCOMPILING AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(FATAL_ERROR "This cross build has no Debian architecture for its package: build it with "
                        "-DGUARDED_DEMO_TARGET=PRESET, its row of cmake/targets.txt, as its preset does")
endif()
