# Debug information stays in every build, but compressed: each test
# executable links most of the tree, and uncompressed they fill gigabytes,
# more than a build machine's disk may have to spare.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz OSTREL_HAS_COMPRESSED_DEBUG_INFO)
if(OSTREL_HAS_COMPRESSED_DEBUG_INFO)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()
