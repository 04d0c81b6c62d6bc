# Printer DCs write PDF with cairo; CUPS lists the printers and takes the jobs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VJ_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft cairo-pdf)
find_library(VJ_CUPS_LIB cups REQUIRED)
target_link_libraries(vjplatform PRIVATE PkgConfig::VJ_CAIRO ${VJ_CUPS_LIB})
