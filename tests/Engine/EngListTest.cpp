// The linked list and the indexed list of data blocks.
#include "EngList.h"
#include "EngMemory.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// Exercises two containers that hold data blocks and give them back by index. The linked list also
// keeps a current element, which adding or moving can change and which a failed move loses. The
// indexed list has no such position, and its entries are renumbered when one is removed. Refused
// calls are checked twice, by return value and by logged message, so the log is cleared beforehand
// to keep an earlier message from satisfying the check.
TEST(LinkedList, EmptyListAndCurrentElement)
{
  EngLinkedList list;
  EXPECT_TRUE(list.IsListOk());
  EXPECT_EQ(list.GetNumElements(), 0);
  TestClearLog();
  EXPECT_EQ(list.GetElementData(0, 4), nullptr);
  EXPECT_TRUE(TestLogContains("Bad index 0 [max = 0]"));

  int a = 1, b = 2, c = 3;
  // The first element becomes current even though the last argument is 0, because the list had no
  // current element before.
  EXPECT_EQ(list.AddData(&a, sizeof(a), 0), 0);
  EXPECT_EQ(list.GetCurrentPos(), 0);
  EXPECT_EQ(list.AddData(&b, sizeof(b), 0), 1);
  EXPECT_EQ(list.GetCurrentPos(), 0);
  // A last argument of 1 makes the new element current, so the position jumps from 0 to 2.
  EXPECT_EQ(list.AddData(&c, sizeof(c), 1), 2);
  EXPECT_EQ(list.GetCurrentPos(), 2);
  EXPECT_EQ(list.GetNumElements(), 3);
  EXPECT_EQ(*(int*)list.GetElementData(1, sizeof(int)), 2);

  // A failed move leaves no current element, and the list refuses work from then on.
  TestClearLog();
  EXPECT_FALSE(list.SetCurrentPos(3));
  EXPECT_TRUE(TestLogContains("Bad pos [max = 3]"));
  EXPECT_FALSE(list.IsListOk());
  // The count reads 0 although three elements were added.
  EXPECT_EQ(list.GetNumElements(), 0);
}

TEST(LinkedList, SizesCopiesAndSearches)
{
  EngLinkedList list;
  list.SetElementConstantSize(336);
  char big[336] = {};
  TestClearLog();
  EXPECT_EQ(list.AddData(big, 20, 0), -1);
  EXPECT_TRUE(TestLogContains("Data size is not constant data size (20 != 336)"));
  // Index 0 shows that the refused add left no element behind.
  EXPECT_EQ(list.AddData(big, 336, 0), 0);

  EngLinkedList any;
  EXPECT_EQ(any.AddData(nullptr, 8, 0), 0);  // no data: an element without a block
  TestClearLog();
  EXPECT_EQ(any.GetElementData(0, 8), nullptr);
  EXPECT_TRUE(TestLogContains("No data at index 0"));
  EXPECT_EQ(any.AddData(nullptr, 0, 0), -1);
  EXPECT_TRUE(TestLogContains("Invalid data size 0"));

  int x = 5, y = 7, out = 0;
  EXPECT_EQ(any.AddData(&x, sizeof(x), 0), 1);
  EXPECT_EQ(any.AddData(&y, sizeof(y), 0), 2);
  EXPECT_EQ(any.AddData(&x, sizeof(x), 0), 3);
  int found = -1;
  // The value 5 sits at indices 1 and 3, and the search reports the lower one.
  EXPECT_TRUE(any.DoesEntryDataExist(&x, sizeof(x), &found));
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(any.CopyElementData(2, sizeof(int), &out));
  EXPECT_EQ(out, 7);
  TestClearLog();
  // The requested size must equal the stored one: 2 against 4 bytes fails.
  EXPECT_FALSE(any.CopyElementData(2, 2, &out));
  EXPECT_TRUE(TestLogContains("Data size not ok"));
  int z = 9;
  EXPECT_TRUE(any.OverwriteData(2, &z, sizeof(z)));
  EXPECT_EQ(*(int*)any.GetElementData(2, sizeof(int)), 9);
  EXPECT_FALSE(any.OverwriteData(2, &z, 2));
  EXPECT_TRUE(TestLogContains("Size not ok (can be updated to re-alloc if desired)"));
  int missing = 11;
  EXPECT_FALSE(any.DoesEntryDataExist(&missing, sizeof(missing), &found));

  // A handed-over block is the list's to free.
  void* block = EngMalloc(16, "test", 1);
  EXPECT_EQ(any.AddPointer(&block, 16, 0), 4);
  // The very same pointer comes back, so the block was taken over and not copied; it must not be
  // used after ReleaseAll.
  EXPECT_EQ(any.GetElementData(4, 16), block);
  EXPECT_TRUE(any.ReleaseAll());
  EXPECT_EQ(any.GetNumElements(), 0);
  EXPECT_EQ(any.GetCurrentPos(), -1);
}

TEST(IndexedList, GrowsByItsStepAndKeepsData)
{
  EngIndexedList list(0);
  for (int i = 0; i < 65; ++i)
    ASSERT_EQ(list.Add(&i, sizeof(i)), i);
  EXPECT_EQ(list.GetNumEntries(), 65);
  for (int i = 0; i < 65; ++i)
  {
    int size = 0;
    ASSERT_EQ(*(int*)list.GetEntryData(i, &size), i);
    ASSERT_EQ(size, int(sizeof(int)));
  }
  // Preset to 99 so that the 0 below proves a failed lookup writes the size.
  int size = 99;
  TestClearLog();
  EXPECT_EQ(list.GetEntryData(65, &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(TestLogContains("Entry does not exist (65, 65)"));

  int empty = list.AddEmpty(12);
  const char* zeros = (const char*)list.GetEntryData(empty, &size);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(memcmp(zeros, "\0\0\0\0\0\0\0\0\0\0\0\0", 12), 0);
  EXPECT_EQ(list.Add(nullptr, 0), -1);
  EXPECT_TRUE(TestLogContains("Data size not ok"));
}

TEST(IndexedList, RemovingMovesLaterEntriesDown)
{
  EngIndexedList list;
  const char* words[] = {"zero", "one", "two"};
  // The extra byte stores the terminating zero, which the string comparisons below need.
  for (const char* w : words)
    list.Add(w, int(strlen(w) + 1));
  EXPECT_TRUE(list.RemoveEntry(0));
  EXPECT_EQ(list.GetNumEntries(), 2);
  EXPECT_STREQ((const char*)list.GetEntryData(0, nullptr), "one");
  EXPECT_STREQ((const char*)list.GetEntryData(1, nullptr), "two");
  TestClearLog();
  EXPECT_FALSE(list.RemoveEntry(2));
  EXPECT_TRUE(TestLogContains("Bad num 2 (2)."));
  // Removing from the back keeps index 0 valid for the next call.
  EXPECT_TRUE(list.RemoveEntry(1));
  EXPECT_TRUE(list.RemoveEntry(0));
  EXPECT_EQ(list.GetNumEntries(), 0);
  EXPECT_FALSE(list.RemoveEntry(0));
  EXPECT_TRUE(TestLogContains("No list."));
  // An emptied list can be filled again and numbers from 0.
  EXPECT_EQ(list.Add("again", 6), 0);
}
