// The writable state a built library holds, read from its objects' symbol tables,
// and where each piece lies in this process. A static library's object files name
// every variable the compiler gave storage that a running program can change (its
// writable data, zero-initialised data and thread data, function-local statics
// included), whatever shape the source gave it.
#pragma once

#include <ar.h>
#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace koru::test {

struct WritableSymbol {
  std::string name;    // as the object file has it (mangled)
  std::string source;  // the source file (its name) of a library's object, and of a program's local symbol
  bool local = false;  // file-local (a static or anonymous-namespace name)
  bool thread = false;  // one per thread
  uint64_t value = 0;  // in an executable, its address before relocation
  uint64_t size = 0;
};

inline std::string Demangled(const std::string& name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                  &std::free);
  return status == 0 && out ? std::string(out.get()) : name;
}

namespace library_symbols {

// Writable at run time: data, zero-initialised data and thread data. Sections the
// linker makes read-only once relocated (.data.rel.ro, the init arrays) are not.
inline bool WritableSection(std::string_view name, uint64_t flags) {
  if ((flags & SHF_ALLOC) == 0 || (flags & SHF_WRITE) == 0) return false;
  for (std::string_view ro : {".data.rel.ro", ".init_array", ".fini_array", ".preinit_array", ".got"}) {
    if (name.substr(0, ro.size()) == ro) return false;
  }
  return true;
}

// The writable variables an ELF64 file (an object or an executable) defines; an
// empty answer with `error` set when it is no such file.
inline std::vector<WritableSymbol> ReadElf(std::string_view file, std::string& error) {
  std::vector<WritableSymbol> found;
  auto fits = [&](uint64_t offset, uint64_t size) { return offset <= file.size() && size <= file.size() - offset; };
  if (!fits(0, sizeof(Elf64_Ehdr)) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
      file[EI_CLASS] != ELFCLASS64) {
    error = "not an ELF64 file";
    return found;
  }
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  if (header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) {
    error = "no section table";
    return found;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  auto text = [&](const Elf64_Shdr& table, uint32_t offset) -> std::string {
    if (!fits(table.sh_offset, table.sh_size) || offset >= table.sh_size) return {};
    const char* start = file.data() + table.sh_offset + offset;
    return std::string(start, strnlen(start, table.sh_size - offset));
  };
  const Elf64_Shdr* names = header.e_shstrndx < sections.size() ? &sections[header.e_shstrndx] : nullptr;
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_SYMTAB || table.sh_entsize != sizeof(Elf64_Sym) || table.sh_link >= sections.size() ||
        !fits(table.sh_offset, table.sh_size)) {
      continue;
    }
    const Elf64_Shdr& strings = sections[table.sh_link];
    std::string source;
    for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, file.data() + table.sh_offset + at, sizeof symbol);
      const int type = ELF64_ST_TYPE(symbol.st_info);
      // Local symbols follow the name of the source file they came from.
      if (type == STT_FILE) source = text(strings, symbol.st_name);
      if ((type != STT_OBJECT && type != STT_TLS) || symbol.st_size == 0 || symbol.st_shndx == SHN_UNDEF ||
          symbol.st_shndx >= sections.size()) {
        continue;
      }
      const Elf64_Shdr& home = sections[symbol.st_shndx];
      if (!WritableSection(names ? text(*names, home.sh_name) : std::string(), home.sh_flags)) continue;
      WritableSymbol s;
      s.name = text(strings, symbol.st_name);
      s.local = ELF64_ST_BIND(symbol.st_info) == STB_LOCAL;
      // An object names one source; an executable's global symbols follow the
      // last of them, whichever defined them.
      s.source = source;
      s.thread = type == STT_TLS;
      s.value = symbol.st_value;
      s.size = symbol.st_size;
      found.push_back(std::move(s));
    }
  }
  return found;
}

// A file mapped for reading, as large as test programs with their debugging data are.
struct MappedFile {
  explicit MappedFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (at != MAP_FAILED) bytes = std::string_view(static_cast<const char*>(at), static_cast<std::size_t>(st.st_size));
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (!bytes.empty()) ::munmap(const_cast<char*>(bytes.data()), bytes.size());
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view bytes;
};

}  // namespace library_symbols

// Every writable variable the objects of a static library (ar format) define, each
// with the source it came from; `error` tells what could not be read.
inline std::vector<WritableSymbol> WritableSymbolsOfLibrary(const std::filesystem::path& library, std::string& error) {
  const library_symbols::MappedFile file(library);
  const std::string_view archive = file.bytes;
  std::vector<WritableSymbol> all;
  if (archive.substr(0, SARMAG) != ARMAG) {
    error = library.string() + ": not a static library";
    return all;
  }
  for (std::size_t at = SARMAG; at + 60 <= archive.size();) {
    const std::string_view member(archive.data() + at, 60);
    const std::size_t size = std::strtoull(std::string(member.substr(48, 10)).c_str(), nullptr, 10);
    const std::string_view name = member.substr(0, 16);
    at += 60;
    if (size > archive.size() - at) {
      error = library.string() + ": cut short";
      return all;
    }
    // The symbol indexes ("/", "/SYM64/") and the long-name table ("//") are no
    // objects; "/123" is an object whose name is in that table.
    if (name[0] != '/' || (name[1] >= '0' && name[1] <= '9')) {
      std::string memberError;
      std::vector<WritableSymbol> symbols = library_symbols::ReadElf(archive.substr(at, size), memberError);
      if (!memberError.empty()) {
        error = library.string() + ": a member is " + memberError;
        return all;
      }
      all.insert(all.end(), std::make_move_iterator(symbols.begin()), std::make_move_iterator(symbols.end()));
    }
    at += size + (size & 1);
  }
  return all;
}

// The writable variables of the running program, with the amount its addresses
// were moved by when it was loaded (added to a symbol's value, its address here).
inline std::vector<WritableSymbol> WritableSymbolsOfThisProgram(uintptr_t& loadBias, std::string& error) {
  loadBias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* bias) {
        *static_cast<uintptr_t*>(bias) = info->dlpi_addr;  // the first is the program itself
        return 1;
      },
      &loadBias);
  const library_symbols::MappedFile program("/proc/self/exe");
  return library_symbols::ReadElf(program.bytes, error);
}

}  // namespace koru::test
