/* The simulated game's executable. Its image covers the game's fixed addresses with one large
   zero-filled section, and it carries the game's thread-local block; everything else lives in the
   DLL named on the command line, whose SimMain gets the remaining arguments. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

/* 0x1800000 zero bytes right after the executable's few small first sections (from about
   0x40e000): every game function, cell and type descriptor falls inside. "b" keeps it out of
   the file. */
__asm__(
    ".section .game,\"bw\"\n"
    ".balign 4096\n"
    "_rmf_game_image:\n"
    ".space 0x1800000\n"
    ".text\n");

/* The game's thread-local block: the loader gives every thread its own copy, reached through the
   TLS directory's index. The report flag lies at +0x2F8. Initialised so it is real TLS data. */
__attribute__((section(".tls$"), used, aligned(16))) unsigned char rmf_game_thread_block[0x400] = {1};

typedef int(__cdecl* SimMainFn)(int, char**);

/* A fault nothing handled ends the process with the exception code, whatever thread it hit: Wine's
   own crash handling would end it with exit code 0, and a crashed test run would pass. */
static LONG WINAPI EndOnUnhandledException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  fprintf(stderr, "SkyrimSim: unhandled exception 0x%08lx at %p\n", (unsigned long)record->ExceptionCode,
          record->ExceptionAddress);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), (UINT)record->ExceptionCode);
  return EXCEPTION_CONTINUE_SEARCH;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: SkyrimSim <simulation.dll> [arguments...]\n");
    return 2;
  }
  SetUnhandledExceptionFilter(EndOnUnhandledException);
  HMODULE simulation = LoadLibraryA(argv[1]);
  if (simulation == NULL) {
    fprintf(stderr, "SkyrimSim: cannot load %s (error %lu)\n", argv[1], (unsigned long)GetLastError());
    return 2;
  }
  FARPROC entry = GetProcAddress(simulation, "SimMain");
  SimMainFn simMain;
  memcpy(&simMain, &entry, sizeof simMain); /* FARPROC to the real type without a function-type cast */
  if (simMain == NULL) {
    fprintf(stderr, "SkyrimSim: %s exports no SimMain\n", argv[1]);
    return 2;
  }
  return simMain(argc - 1, argv + 1);
}
