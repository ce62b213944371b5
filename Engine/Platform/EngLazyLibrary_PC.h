// EngLazyLibrary_PC.h - shared libraries the program calls by name but loads only when first used.
//
// GTK 3 (with GDK, cairo, Pango and their own dependencies) and libcurl (with its TLS, HTTP/2, LDAP and
// Kerberos libraries) are more than half of the libraries the game would otherwise map at every start,
// and the dynamic linker's work on them came before main. Most runs show no GTK window and fetch nothing
// from the web before the first frame, so neither is linked: each function of them the program calls is
// a small stub of ours, under the function's own name, that jumps through a slot. A slot starts at a
// resolver that loads the library (dlopen, once per library), looks the function up (dlsym) and writes it
// into the slot, so every later call is one indirect jump. Callers keep calling GTK and curl as usual.
//
// Use: a back-end file lists the functions it calls (ENG_LAZY_LIBRARY_STUBS below). Code that must act
// when the library is missing (the GTK start, curl's global start) calls EngLazyLibraryLoad first and
// fails safely with the log line it writes; a stub reached while its library cannot be loaded logs which
// function it was and ends the process (no safe answer can be made up for an arbitrary function).
//
// The stubs are x86-64 assembly (a jump preserves every argument register, variadic calls included).
// Elsewhere the build links the libraries as usual (cmake/Dependencies.cmake, on the same condition) and
// Load only says yes.
#pragma once

#if defined(__x86_64__) && defined(__linux__)
#define ZORVIK_LAZY_LIBRARIES 1
#endif

// One library loaded on demand. file: its name for dlopen (the soname); what: how the log names it.
struct EngLazyLibrary
{
  const char* file;
  const char* what;
  void* handle;  // null until loaded; once loaded, kept for the rest of the run
};

// Loads the library if it is not loaded yet: true when it is in the process. Each failure is logged with
// the loader's reason, and a later call tries again. Any thread.
bool EngLazyLibraryLoad(EngLazyLibrary* library);

// The libraries of the platform layer (defined with their stubs). Unmangled and hidden: the stubs'
// assembly names them.
extern "C"
{
__attribute__((visibility("hidden"))) extern EngLazyLibrary g_engLazyGtk;   // GTK 3, GDK, GObject, GLib, cairo
__attribute__((visibility("hidden"))) extern EngLazyLibrary g_engLazyCurl;  // libcurl
}

#if defined(ZORVIK_LAZY_LIBRARIES)
// The resolver the stubs reach on a slot's first call: the function's address (written into the slot).
extern "C" void* EngLazyLibraryResolve(EngLazyLibrary* library, void** slot, const char* name);

// The assembly of one library's resolver entry: saves the argument registers (integer, vector and
// %al, the count of vector registers a variadic call passes), asks EngLazyLibraryResolve, restores them
// and jumps to the function with the caller's return address still on the stack. Reached by jumps from
// a stub, so the stack is as at the function's entry (8 mod 16); seven pushes and 128 bytes keep the
// call below 16-byte aligned.
#define ENG_LAZY_RESOLVER_ASM(lib)                                                                      \
  ".text\n.p2align 4\neng_lazy_resolve_" #lib ":\n"                                                     \
  "push %rdi\npush %rsi\npush %rdx\npush %rcx\npush %r8\npush %r9\npush %rax\n"                         \
  "sub $128, %rsp\n"                                                                                    \
  "movdqu %xmm0, 0(%rsp)\nmovdqu %xmm1, 16(%rsp)\nmovdqu %xmm2, 32(%rsp)\nmovdqu %xmm3, 48(%rsp)\n"     \
  "movdqu %xmm4, 64(%rsp)\nmovdqu %xmm5, 80(%rsp)\nmovdqu %xmm6, 96(%rsp)\nmovdqu %xmm7, 112(%rsp)\n"   \
  "lea " #lib "(%rip), %rdi\nmov %r10, %rsi\nmov %r11, %rdx\n"                                          \
  "call EngLazyLibraryResolve\nmov %rax, %r11\n"                                                        \
  "movdqu 0(%rsp), %xmm0\nmovdqu 16(%rsp), %xmm1\nmovdqu 32(%rsp), %xmm2\nmovdqu 48(%rsp), %xmm3\n"     \
  "movdqu 64(%rsp), %xmm4\nmovdqu 80(%rsp), %xmm5\nmovdqu 96(%rsp), %xmm6\nmovdqu 112(%rsp), %xmm7\n"   \
  "add $128, %rsp\n"                                                                                    \
  "pop %rax\npop %r9\npop %r8\npop %rcx\npop %rdx\npop %rsi\npop %rdi\n"                                \
  "jmp *%r11\n"

// The assembly of one function's stub: the function's name (hidden: it never enters the program's
// dynamic symbols, so the library's own calls keep binding to the library), its slot, its name as text
// and the pending entry the slot starts at.
#define ENG_LAZY_STUB_ASM(lib, name)                                                                    \
  ".data\n.p2align 3\neng_lazy_slot_" #name ": .quad eng_lazy_pending_" #name "\n"                     \
  ".section .rodata\neng_lazy_name_" #name ": .asciz \"" #name "\"\n"                                   \
  ".text\n.globl " #name "\n.hidden " #name "\n.type " #name ", @function\n"                           \
  #name ": jmp *eng_lazy_slot_" #name "(%rip)\n"                                                        \
  "eng_lazy_pending_" #name ": lea eng_lazy_slot_" #name "(%rip), %r10\n"                               \
  "lea eng_lazy_name_" #name "(%rip), %r11\njmp eng_lazy_resolve_" #lib "\n"

// In a back-end .cpp, after the library's definition: ENG_LAZY_LIBRARY_STUBS(g_engLazyX, LIST), where
// LIST(X, lib) expands to X(lib, name) for every function called.
#define ENG_LAZY_LIBRARY_STUBS(lib, LIST) asm(ENG_LAZY_RESOLVER_ASM(lib) LIST(ENG_LAZY_STUB_ASM, lib) ".text\n");
#else
#define ENG_LAZY_LIBRARY_STUBS(lib, LIST)
#endif
