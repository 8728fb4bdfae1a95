# Writes OUTPUT, a C++ file holding every migrations/NNN_name.sql of SOURCE
# as a raw string, in the order of their numbers.
file(GLOB files ${SOURCE}/migrations/*.sql)
list(SORT files)
set(entries "")
set(count 0)
foreach(file ${files})
  get_filename_component(name ${file} NAME_WE)
  string(REGEX MATCH "^[0-9]+" number ${name})
  math(EXPR version "${number}")
  file(READ ${file} sql)
  math(EXPR count "${count} + 1")
  string(APPEND entries "    {${version}, \"${name}\", R\"migration(${sql})migration\"},\n")
endforeach()
file(WRITE ${OUTPUT}.new "// Made by embed_migrations.cmake from world/migrations/: do not edit.
#include \"world/migrations.hpp\"

#include <array>

namespace kavelmir::world {
namespace {
constexpr std::array<Migration, ${count}> kMigrations{{
${entries}}};
}  // namespace

std::span<const Migration> migrations() { return kMigrations; }

}  // namespace kavelmir::world
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
