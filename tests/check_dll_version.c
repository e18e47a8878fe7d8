/* Reads a DLL's version resource through the Windows API, as the file properties dialog does, and
   checks that it names the release version. Usage: rmf_check_dll_version <dll> <a.b.c> <copyright>
   Prints every field; exit code 0 when all match, 1 otherwise. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts mismatches over the whole run. Checks go on after a failure, so one run reports every
   wrong field, and main derives the exit code from the count. */
static int g_failures;

static void Fail(const char* what, const char* found, const char* expected) {
  printf("MISMATCH %s: '%s', expected '%s'\n", what, found, expected);
  ++g_failures;
}

/* Returns a pointer into the info block, valid only until that block is freed. A missing or empty
   field gives "" and never null, so callers can compare it directly. */
static const char* StringField(void* info, const char* block, const char* name) {
  char path[128];
  char* value = NULL;
  UINT length = 0;
  snprintf(path, sizeof path, "\\StringFileInfo\\%s\\%s", block, name);
  if (!VerQueryValueA(info, path, (void**)&value, &length) || value == NULL || length == 0) return "";
  return value;
}

/* With an expected text the field must match it exactly. With NULL any text will do, but an empty
   or missing field still fails. */
static void ExpectField(void* info, const char* block, const char* name, const char* expected) {
  const char* found = StringField(info, block, name);
  printf("%s: %s\n", name, found);
  if (expected != NULL ? strcmp(found, expected) != 0 : found[0] == '\0')
    Fail(name, found, expected != NULL ? expected : "(any text)");
}

static void ExpectNumbers(const char* what, DWORD high, DWORD low, const unsigned expected[4]) {
  char found[64];
  char wanted[64];
  snprintf(found, sizeof found, "%lu.%lu.%lu.%lu", (unsigned long)HIWORD(high), (unsigned long)LOWORD(high),
           (unsigned long)HIWORD(low), (unsigned long)LOWORD(low));
  snprintf(wanted, sizeof wanted, "%u.%u.%u.%u", expected[0], expected[1], expected[2], expected[3]);
  printf("%s (numbers): %s\n", what, found);
  if (strcmp(found, wanted) != 0) Fail(what, found, wanted);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: rmf_check_dll_version <dll> <major.minor.patch> <copyright>\n");
    return 2;
  }
  const char* dll = argv[1];
  const char* version = argv[2];
  unsigned numbers[4] = {0, 0, 0, 0};
  if (sscanf(version, "%u.%u.%u", &numbers[0], &numbers[1], &numbers[2]) != 3) {
    fprintf(stderr, "not a version: %s\n", version);
    return 2;
  }

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(dll, &ignored);
  /* info stays NULL when the size is 0 or the allocation fails, and free accepts NULL, so one
     error path serves every case. */
  void* info = size != 0 ? malloc(size) : NULL;
  if (info == NULL || !GetFileVersionInfoA(dll, 0, size, info)) {
    printf("%s: no version resource\n", dll);
    free(info);
    return 1;
  }

  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  /* The length is tested before the signature, so a record that is too short is not read. */
  if (!VerQueryValueA(info, "\\", (void**)&fixed, &length) || length < sizeof *fixed ||
      fixed->dwSignature != 0xFEEF04BD) {
    printf("%s: no fixed version record\n", dll);
    free(info);
    return 1;
  }
  ExpectNumbers("FileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS, numbers);
  ExpectNumbers("ProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS, numbers);

  /* The strings live in the block of the first language the resource declares. */
  WORD* translation = NULL;
  char block[16] = "040904B0";
  /* A translation entry is two 16-bit words, language and code page, hence at least 4 bytes. The
     words 0x0409 and 0x04B0 give the block name "040904B0". Without an entry the default above
     stays in use. */
  if (VerQueryValueA(info, "\\VarFileInfo\\Translation", (void**)&translation, &length) && length >= 4)
    snprintf(block, sizeof block, "%04X%04X", translation[0], translation[1]);

  const char* name = dll;
  /* Each separator moves the name past it, so the last one wins: "out/bin\x.dll" gives "x.dll". A
     path without separators is used whole. The file must therefore still carry its original name
     when checked. */
  for (const char* at = dll; *at != '\0'; ++at)
    if (*at == '\\' || *at == '/') name = at + 1;
  ExpectField(info, block, "FileVersion", version);
  ExpectField(info, block, "ProductVersion", version);
  ExpectField(info, block, "ProductName", "RaceMeshForge");
  ExpectField(info, block, "OriginalFilename", name);
  ExpectField(info, block, "LegalCopyright", argv[3]);
  ExpectField(info, block, "FileDescription", NULL);
  /* Freed only after the last field check, as the field values point into this block. */
  free(info);
  if (g_failures == 0) printf("%s: version resource names %s\n", dll, version);
  return g_failures == 0 ? 0 : 1;
}
