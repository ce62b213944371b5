// EngList.h - the engine's two containers of untyped data blocks.
//
// EngLinkedList: a doubly linked list of blocks with a current element and an optional constant block
// size; it serves short lists built once (the graphics adapter enumeration) and checks its own
// consistency in every operation. EngIndexedList: a growable array of blocks addressed by index in
// constant time (screen stacks, file chooser, account and network records).
//
// Both copy the caller's bytes into blocks of their own (or keep a block handed over), check every index
// and size, and report misuse in the log under the operation's name, returning -1 from adds, null from
// getters, false from the rest and 0 from counts. Indices run 0..count-1 in the order of adding. Neither
// locks: one thread at a time.
#pragma once

struct _EngLinkedListElement
{
  _EngLinkedListElement* previous;
  _EngLinkedListElement* next;
  void* data;
  int size;        // bytes
  char ownsData;   // 1 when the list allocated the block
};

class EngLinkedList
{
public:
  EngLinkedList() = default;
  ~EngLinkedList();
  EngLinkedList(const EngLinkedList&) = delete;
  EngLinkedList& operator=(const EngLinkedList&) = delete;

  // Every later add, copy, overwrite and search must use exactly this size; 0 allows any size.
  void SetElementConstantSize(int size);
  // Appends a copy of size bytes of data (no data: an element without a block, size 0). The first
  // element becomes current; makeCurrent makes the new one current. Returns its index or -1.
  int AddData(const void* data, int size, char makeCurrent);
  // Appends an element that takes over the caller's C-heap block *block (freed by ReleaseAll).
  int AddPointer(void** block, int size, char makeCurrent);
  // The element's block when its size equals size; null otherwise.
  void* GetElementData(int index, int size);
  bool CopyElementData(int index, int size, void* destination);
  // Copies data over the element's block, which must have exactly size bytes.
  bool OverwriteData(int index, const void* data, int size);
  // True when an element holds a block equal byte for byte to data (size bytes); *index (may be null)
  // receives the first such element's index.
  bool DoesEntryDataExist(const void* data, int size, int* index);
  // Makes element position current; on failure no element is current.
  bool SetCurrentPos(int position);
  int GetCurrentPos() const { return currentPos; }
  int GetNumElements();
  bool IsListOk();
  // Frees every element and every block (also blocks handed over by AddPointer).
  bool ReleaseAll();

private:
  int DoAdd(const void* data, void** block, int size, char makeCurrent, char allocate);
  _EngLinkedListElement* GetElement(int index);
  // The element when it holds a block ("No data at index %ld" under fn otherwise).
  _EngLinkedListElement* ElementWithBlock(int index, const char* fn);
  bool SizeOk(int size, const char* fn);

  int count = 0;
  _EngLinkedListElement* head = nullptr;
  _EngLinkedListElement* tail = nullptr;
  _EngLinkedListElement* current = nullptr;
  int currentPos = 0;   // -1 when there is none
  int constantSize = 0;
};

struct _EngIndexedListEntry
{
  void* data;
  int size;        // bytes
  char ownsData;   // 1 when the list allocated the block
};

class EngIndexedList
{
public:
  // The array grows by growthStep slots (64 when 0 or less).
  explicit EngIndexedList(int growthStep = 0);
  ~EngIndexedList();
  EngIndexedList(const EngIndexedList&) = delete;
  EngIndexedList& operator=(const EngIndexedList&) = delete;

  // Appends a copy of size bytes of data; returns its index or -1.
  int Add(const void* data, int size);
  // Appends a new zero-filled block of size bytes; returns its index or -1.
  int AddEmpty(int size);
  // The entry's block; *size (may be null) receives its size, 0 on failure.
  void* GetEntryData(int index, int* size);
  int GetNumEntries() const { return entries ? used : 0; }
  // Removes one entry; later entries move down one index.
  bool RemoveEntry(int num);
  bool RemoveAllEntries();

private:
  int DoAdd(const void* data, void** block, int size, char allocate);

  _EngIndexedListEntry** entries = nullptr;
  int used = 0;
  int allocated = 0;
  int growthStep = 64;
};
