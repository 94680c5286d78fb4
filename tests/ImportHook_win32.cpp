/*
 * Swaps one address in the running executable's import table and puts the old one back on
 * destruction. findImport() walks the table in memory to the slot the program calls through, and
 * put() overwrites that slot for constructor and destructor alike. Hooks on the same function must
 * end in reverse order, since a later hook keeps the earlier one's replacement as its original.
 */
#include "tests/ImportHook_win32.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace mirtal::test {
namespace {

void** findImport(const char* library, const char* function) {
  auto* image = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress); entry->Name; ++entry) {
    // Case is ignored because the table may spell the name "KERNEL32.dll".
    if (::lstrcmpiA(reinterpret_cast<const char*>(image + entry->Name), library) != 0) continue;
    // The names, in the same order as the addresses the loader filled in.
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(image + entry->OriginalFirstThunk);
    auto* address = reinterpret_cast<IMAGE_THUNK_DATA*>(image + entry->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++address) {
      // An import by ordinal has no name to compare. The loop still steps both arrays, so names
      // and addresses stay paired.
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(image + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&address->u1.Function);
    }
  }
  return nullptr;
}

bool put(void** slot, void* value) {
  DWORD protection = 0;
  // The table may lie in read-only memory, where a plain write would crash. On failure the slot
  // keeps its value.
  if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
  *slot = value;
  ::VirtualProtect(slot, sizeof *slot, protection, &protection);
  return true;
}

}  // namespace

ImportHook::ImportHook(const char* library, const char* function, void* replacement)
    : m_slot(findImport(library, function)) {
  if (!m_slot) throw std::runtime_error(std::string("the program does not import ") + function + " from " + library);
  // Must be read before put() overwrites the slot. If put() fails, the constructor throws with the
  // slot unchanged, and no destructor runs.
  m_original = *m_slot;
  if (!put(m_slot, replacement)) throw std::runtime_error("cannot make the import table writable");
}

ImportHook::~ImportHook() { put(m_slot, m_original); }

}  // namespace mirtal::test
