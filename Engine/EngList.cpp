// EngList.cpp - the linked list and the indexed list of data blocks.
//
// Index
//   1. EngLinkedList
//   2. EngIndexedList
#include "EngList.h"

#include "EngDebug.h"
#include "EngMemory.h"

#include <cstring>

// ================================================================================================
// 1. EngLinkedList
// ================================================================================================

EngLinkedList::~EngLinkedList()
{
  // A list that fails its check (no current element after a bad move) still owns its elements.
  if (!ReleaseAll())
  {
    // These elements were left in place when ReleaseAll refused the list, so they are freed here.
    // The walk stops at count as well as at a null link, and next is read before the element
    // holding it is freed.
    _EngLinkedListElement* e = head;
    for (int i = 0; e && i < count; ++i)
    {
      _EngLinkedListElement* next = e->next;
      EngFree(e->data, 0, ENG_FN);
      EngFree(e, 0, ENG_FN);
      e = next;
    }
  }
  count = 0;
  head = tail = current = nullptr;
  currentPos = 0;
}

// Only later calls are checked against the new size; elements already in the list keep theirs. A
// negative size is logged and then treated as 0.
void EngLinkedList::SetElementConstantSize(int size)
{
  if (size < 0)
  {
    DebugError(ENG_FN, "Invalid constant data size %ld", long(size));
    size = 0;
  }
  constantSize = size;
}

// fn is the name the log line carries, passed in so that it shows the checking operation rather
// than this helper. With a constant size of 16, a size of 16 passes and 12 fails; 0 and negative
// sizes fail with or without a constant size.
bool EngLinkedList::SizeOk(int size, const char* fn)
{
  if (size <= 0)
  {
    DebugError(fn, "Invalid data size %ld", long(size));
    return false;
  }
  if (constantSize && size != constantSize)
  {
    DebugError(fn, "Data size is not constant data size (%ld != %ld)", long(size), long(constantSize));
    return false;
  }
  return true;
}

// Looks only at the ends, the count and the current position, so it costs the same for a long list
// as for a short one and proves nothing about the links in between. That is why the walks in the
// other methods guard against a null link or too many elements themselves. An empty list has
// neither end, a single element is both ends, and with two or more each end must link inwards.
bool EngLinkedList::IsListOk()
{
  bool ok = (head == nullptr) == (tail == nullptr) && (!head || !head->previous) && (!tail || !tail->next);
  if (ok && count == 0)
    ok = !head && !tail;
  else if (ok && count == 1)
    ok = head && head == tail;
  else if (ok && count >= 2)
    ok = head && head->next && tail && tail->previous;
  // A non-empty list needs a current element, so code that raises count must see to current before
  // the next check. An empty list may have a null current and position -1, the state ReleaseAll
  // leaves behind.
  if (ok && count > 0)
    ok = current && currentPos >= 0 && currentPos < count;
  if (ok && count < 0)
    ok = false;
  if (!ok)
    DebugError(ENG_FN, "List not ok");
  return ok;
}

int EngLinkedList::GetNumElements() { return IsListOk() ? count : 0; }

int EngLinkedList::AddData(const void* data, int size, char makeCurrent)
{
  return DoAdd(data, nullptr, size, makeCurrent, 0);
}

int EngLinkedList::AddPointer(void** block, int size, char makeCurrent)
{
  return DoAdd(nullptr, block, size, makeCurrent, 0);
}

// The record is completed before it is linked, so a failed allocation leaves the list as it was.
// data is copied, block hands over its pointer, and with neither the element has no block; size
// must pass SizeOk even then.
int EngLinkedList::DoAdd(const void* data, void** block, int size, char makeCurrent, char allocate)
{
  if (!IsListOk() || !SizeOk(size, ENG_FN))
    return -1;
  if (data && block)
  {
    DebugError(ENG_FN, "Parameters not ok");
    return -1;
  }
  // The last argument asks for zeroed memory. The new tail relies on it for its null next, and an
  // element without a block for its null data and size 0.
  auto* e = (_EngLinkedListElement*)EngMalloc(sizeof(_EngLinkedListElement), "EngLinkedList::DoAdd", 1);
  if (!e)
  {
    DebugError(ENG_FN, "No memory for m_list entry");
    return -1;
  }
  if (data || allocate)
  {
    e->data = EngMalloc(unsigned(size), "EngLinkedList::DoAdd", 0);
    if (!e->data)
    {
      EngFree(e, 0, ENG_FN);
      DebugError(ENG_FN, "No memory for element data");
      return -1;
    }
    if (data)
      memcpy(e->data, data, size_t(size));
    e->size = size;
    e->ownsData = 1;
  }
  else if (block)
  {
    // ownsData stays 0 here, yet ReleaseAll frees this block too, because it goes by data alone.
    // The caller's own pointer is not cleared, so the caller must not free the block after a
    // successful add.
    e->data = *block;
    e->size = size;
  }
  e->previous = tail;
  if (tail)
    tail->next = e;
  else
    head = e;
  tail = e;
  const int index = count++;
  // count already includes the new element, so IsListOk would now fail without a current one. This
  // must come before SetCurrentPos, which begins with that check.
  if (!current)
  {
    current = head;
    currentPos = 0;
  }
  if (makeCurrent)
    SetCurrentPos(index);
  return index;
}

_EngLinkedListElement* EngLinkedList::GetElement(int index)
{
  if (!IsListOk())
    return nullptr;
  if (index < 0 || index >= count)
  {
    DebugError(ENG_FN, "Bad index %ld [max = %ld]", long(index), long(count));
    return nullptr;
  }
  if (index == 0)
  {
    if (!head)
      DebugError(ENG_FN, "No element at index %ld", long(index));
    return head;
  }
  // Each lookup walks from head, so index 2 follows two links and the cost grows with the index.
  _EngLinkedListElement* e = head;
  for (int i = 0; i < index && e; ++i)
    e = e->next;
  if (!e)
    DebugError(ENG_FN, "List problem");
  return e;
}

_EngLinkedListElement* EngLinkedList::ElementWithBlock(int index, const char* fn)
{
  _EngLinkedListElement* e = IsListOk() ? GetElement(index) : nullptr;
  if (e && !e->data)
  {
    DebugError(fn, "No data at index %ld", long(index));
    return nullptr;
  }
  return e;
}

void* EngLinkedList::GetElementData(int index, int size)
{
  _EngLinkedListElement* e = ElementWithBlock(index, ENG_FN);
  if (!e)
    return nullptr;
  if (e->size != size)
  {
    DebugError(ENG_FN, "Data size of element %ld is not %ld", long(e->size), long(size));
    return nullptr;
  }
  // This is the list's own block, not a copy: it is gone after ReleaseAll or the destructor, and
  // writing through it changes the element.
  return e->data;
}

bool EngLinkedList::CopyElementData(int index, int size, void* destination)
{
  if (!SizeOk(size, ENG_FN))
    return false;
  if (!destination)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  _EngLinkedListElement* e = ElementWithBlock(index, ENG_FN);
  if (!e)
    return false;
  if (e->size != size)
  {
    DebugError(ENG_FN, "Data size not ok");
    return false;
  }
  // Reached only when the sizes match exactly, so a failed call leaves destination untouched and
  // there is no partial copy.
  memcpy(destination, e->data, size_t(size));
  return true;
}

bool EngLinkedList::OverwriteData(int index, const void* data, int size)
{
  if (!SizeOk(size, ENG_FN))
    return false;
  if (!data)
  {
    DebugError(ENG_FN, "No data passed in");
    return false;
  }
  _EngLinkedListElement* e = ElementWithBlock(index, ENG_FN);
  if (!e)
    return false;
  if (e->size != size)
  {
    DebugError(ENG_FN, "Size not ok (can be updated to re-alloc if desired)");
    return false;
  }
  // The block is reused, so pointers from GetElementData stay valid and see the new bytes. data
  // must not overlap the block, as memcpy requires.
  memcpy(e->data, data, size_t(size));
  return true;
}

bool EngLinkedList::DoesEntryDataExist(const void* data, int size, int* index)
{
  if (!SizeOk(size, ENG_FN) || !data || !IsListOk())
    return false;
  int i = 0;
  for (_EngLinkedListElement* e = head; e; e = e->next, ++i)
  {
    // With a count of 3, reaching i = 3 means that the links and the count disagree. The test also
    // ends the search if the links form a circle.
    if (i >= count)
    {
      DebugError(ENG_FN, "Checked too many");
      return false;
    }
    // The size is compared before the bytes, so memcmp stays inside the element's block. Elements
    // without a block never match.
    if (e->data && e->size == size && memcmp(e->data, data, size_t(size)) == 0)
    {
      if (index)
        *index = i;
      return true;
    }
  }
  return false;
}

bool EngLinkedList::SetCurrentPos(int position)
{
  if (!IsListOk())
    return false;
  if (position < 0 || position >= count)
  {
    DebugError(ENG_FN, "Bad pos [max = %ld]", long(count));
    current = nullptr;
    currentPos = -1;
    return false;
  }
  current = head;
  for (int i = 0; i < position && current; ++i)
    current = current->next;
  if (!current)
  {
    DebugError(ENG_FN, "List problem");
    currentPos = -1;
    return false;
  }
  currentPos = position;
  return true;
}

bool EngLinkedList::ReleaseAll()
{
  if (!IsListOk())
    return false;
  int freed = 0;
  for (_EngLinkedListElement* e = head; e;)
  {
    _EngLinkedListElement* next = e->next;
    // With a count of 3, a fourth element stops the loop before it is freed. Setting count to 0
    // keeps the destructor's own walk from touching the elements already freed.
    if (++freed > count)
    {
      DebugError(ENG_FN, "Freed too many");
      count = 0;
      return false;
    }
    if (e->data)
      EngFree(e->data, 0, ENG_FN);
    EngFree(e, 0, ENG_FN);
    e = next;
  }
  head = tail = current = nullptr;
  count = 0;
  currentPos = -1;
  return true;
}

// ================================================================================================
// 2. EngIndexedList
// ================================================================================================

EngIndexedList::EngIndexedList(int step) : growthStep(step > 0 ? step : 64) {}

EngIndexedList::~EngIndexedList() { RemoveAllEntries(); }

int EngIndexedList::Add(const void* data, int size) { return DoAdd(data, nullptr, size, 0); }

int EngIndexedList::AddEmpty(int size) { return DoAdd(nullptr, nullptr, size, 1); }

// used rises only in the last statement, so a failed add leaves the number of entries and their
// contents unchanged, even if the array has been created or enlarged by then.
int EngIndexedList::DoAdd(const void* data, void** block, int size, char allocate)
{
  if (data && block)
  {
    DebugError(ENG_FN, "Parameters not ok");
    return -1;
  }
  if (size < 1)
  {
    DebugError(ENG_FN, "Data size not ok");
    return -1;
  }
  if (!entries)
  {
    // The array is created by the first add, with its slots zeroed: the test of entries[used]
    // below takes a null slot as free.
    entries = (_EngIndexedListEntry**)EngMalloc(unsigned(sizeof(void*)) * unsigned(growthStep), "EngIndexedList::DoAdd", 1);
    if (!entries)
    {
      allocated = 0;
      DebugError(ENG_FN, "No memory(1)");
      return -1;
    }
    allocated = growthStep;
    used = 0;
  }
  // Growth is linear: with a step of 64, the 65th add finds used and allocated both at 64 and
  // moves to 128 slots. Only the pointers to the records are copied, so blocks handed out by
  // GetEntryData keep their address. If the larger array cannot be had, the old one stays in use.
  if (used == allocated)
  {
    int bigger = allocated + growthStep;
    auto** grown = (_EngIndexedListEntry**)EngMalloc(unsigned(sizeof(void*)) * unsigned(bigger), "EngIndexedList::DoAdd", 1);
    if (!grown)
    {
      DebugError(ENG_FN, "No memory(2)");
      return -1;
    }
    memcpy(grown, entries, sizeof(void*) * size_t(allocated));
    EngFree(entries, 0, ENG_FN);
    entries = grown;
    allocated = bigger;
  }
  if (entries[used])
  {
    DebugErrorCode(ENG_FN, IERR);
    return -1;
  }
  auto* e = (_EngIndexedListEntry*)EngMalloc(sizeof(_EngIndexedListEntry), "EngIndexedList::DoAdd", 1);
  if (!e)
  {
    DebugError(ENG_FN, "No memory for element");
    return -1;
  }
  if (data || allocate)
  {
    // Zero-filling is requested only for AddEmpty; with data the memcpy overwrites the whole block
    // anyway.
    e->data = EngMalloc(unsigned(size), "EngIndexedList::DoAdd", data ? 0 : 1);
    if (!e->data)
    {
      EngFree(e, 0, ENG_FN);
      DebugError(ENG_FN, "No memory for element data");
      return -1;
    }
    if (data)
      memcpy(e->data, data, size_t(size));
    e->ownsData = 1;
    e->size = size;
  }
  else if (block)
  {
    e->data = *block;
    e->size = size;
  }
  entries[used] = e;
  return used++;
}

void* EngIndexedList::GetEntryData(int index, int* size)
{
  // Cleared first, so that every failing return below reports size 0.
  if (size)
    *size = 0;
  if (!entries || index < 0 || index >= used)
  {
    DebugError(ENG_FN, "Entry does not exist (%ld, %ld)", long(index), long(used));
    return nullptr;
  }
  _EngIndexedListEntry* e = entries[index];
  if (!e)
  {
    DebugError(ENG_FN, "No element at index %ld", long(index));
    return nullptr;
  }
  if (!e->data)
  {
    DebugError(ENG_FN, "No data at index %ld", long(index));
    return nullptr;
  }
  if (size)
    *size = e->size;
  return e->data;
}

bool EngIndexedList::RemoveEntry(int num)
{
  if (!entries)
  {
    DebugError(ENG_FN, "No list.");
    return false;
  }
  if (num < 0 || num >= used)
  {
    DebugError(ENG_FN, "Bad num %d (%d).", num, used);
    return false;
  }
  // Comparing neighbours is enough to find any mix: for ownsData 1, 1, 0 the second pair differs.
  // This runs before anything is freed, so a refusal leaves the list intact.
  for (int i = 1; i < used; ++i)
  {
    if (entries[i - 1] && entries[i] && entries[i - 1]->ownsData != entries[i]->ownsData)
    {
      DebugError(ENG_FN, "Not implemented for mixed type lists.");
      return false;
    }
  }
  _EngIndexedListEntry* e = entries[num];
  if (e && e->ownsData && e->data)
    EngFree(e->data, 0, ENG_FN);
  // The freed block's pointer is wiped so that RemoveAllEntries, called next for a single entry,
  // does not free it a second time.
  if (e)
    *e = _EngIndexedListEntry{};
  if (used == 1)
    return RemoveAllEntries();
  // The records stay in their slots; their contents move down one place.
  for (int i = num; i < used - 1; ++i)
    *entries[i] = *entries[i + 1];
  // With four entries and num 1, the contents of 2 and 3 have moved to 1 and 2, so only the
  // surplus record at 3 is freed; its block now belongs to slot 2. Nulling the slot marks it free
  // again for DoAdd.
  EngFree(entries[used - 1], 0, ENG_FN);
  entries[used - 1] = nullptr;
  used--;
  return true;
}

bool EngIndexedList::RemoveAllEntries()
{
  if (entries)
  {
    for (int i = 0; i < used; ++i)
    {
      _EngIndexedListEntry* e = entries[i];
      if (!e)
        continue;
      // Blocks with ownsData 0 are left alone, unlike in EngLinkedList, which frees them as well.
      if (e->ownsData == 1)
      {
        if (e->data)
          EngFree(e->data, 0, ENG_FN);
      }
      else if (e->ownsData != 0)
        DebugError(ENG_FN, "Problem in element data.");
      EngFree(e, 0, ENG_FN);
    }
    EngFree(entries, 0, ENG_FN);
  }
  // With entries null again, the next add creates a new array, so the list can be refilled.
  entries = nullptr;
  used = 0;
  allocated = 0;
  return true;
}
