// The intrusive list: order, idempotent add and del, and walks that remove.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/shell/util/LinkList.h"

namespace link_list_test {

namespace {

// A listed object whose link is a base placed after its virtual-table
// pointer, as the stage-event receivers have it.
struct Item : acpLinkList {
  explicit Item(char itemName) : name(itemName) { initLink(); }
  virtual ~Item() = default;
  acpLinkList* link() { return this; }
  char name;
};

Item* itemOf(acpLinkList* link) { return static_cast<Item*>(link); }

// The list forwards and backwards as names, after checking both directions
// agree with the count.
std::string walk(const acpLinkListManager& list) {
  std::string forward, backward;
  for (acpLinkList* l = list.head; l != nullptr; l = l->next) forward += itemOf(l)->name;
  for (acpLinkList* l = list.tail; l != nullptr; l = l->prev) backward.insert(backward.begin(), itemOf(l)->name);
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(static_cast<s32>(forward.size()), list.count);
  EXPECT_EQ(list.head == nullptr, list.tail == nullptr);
  if (list.head != nullptr) {
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
  }
  return forward;
}

struct ListCase {
  const char* name;
  // Operations on items a, b, c: "+a" adds, "-a" deletes.
  std::vector<const char*> ops;
  const char* order;
  const char* states;  // the states of a, b and c afterwards
};

const ListCase kCases[] = {
    {"three adds are walked in the order added", {"+a", "+b", "+c"}, "abc", "111"},
    {"adding twice changes nothing", {"+a", "+b", "+a"}, "ab", "110"},
    {"deleting a fresh element or deleting twice changes nothing", {"+a", "-b", "-a", "-a"}, "", "200"},
    {"deleting the only element empties the list", {"+b", "-b"}, "", "020"},
    {"deleting the head makes its successor the head", {"+a", "+b", "+c", "-a"}, "bc", "211"},
    {"deleting the tail makes its predecessor the tail", {"+a", "+b", "+c", "-c"}, "ab", "112"},
    {"deleting a middle element joins its neighbours", {"+a", "+b", "+c", "-b"}, "ac", "121"},
    {"a removed element added again goes to the tail", {"+a", "+b", "+c", "-a", "+a"}, "bca", "111"},
};

TEST(LinkList, Table) {
  for (const ListCase& c : kCases) {
    Item items[3] = {Item('a'), Item('b'), Item('c')};
    acpLinkListManager list;
    for (const char* op : c.ops) {
      acpLinkList* link = items[op[1] - 'a'].link();
      if (op[0] == '+') {
        list.add(link);
      } else {
        list.del(link);
      }
    }
    EXPECT_EQ(walk(list), c.order) << c.name;
    std::string states;
    for (const Item& item : items) states += static_cast<char>('0' + item.state);
    EXPECT_EQ(states, c.states) << c.name;
  }
}

TEST(LinkList, RemovedElementKeepsItsPrevAndLosesItsNext) {
  Item a('a'), b('b'), c('c');
  acpLinkListManager list;
  list.add(a.link());
  list.add(b.link());
  list.add(c.link());
  list.del(b.link());
  EXPECT_EQ(b.prev, a.link());
  EXPECT_EQ(b.next, nullptr);
}

TEST(LinkList, AWalkMayRemoveTheElementItStandsOn) {
  std::vector<Item> items;
  items.reserve(6);
  for (char n : std::string("abcdef")) items.emplace_back(n);
  acpLinkListManager list;
  for (Item& item : items) list.add(item.link());
  std::string visited;
  for (acpLinkList* l = list.head; l != nullptr;) {
    acpLinkList* next = l->next;  // read before del clears it
    visited += itemOf(l)->name;
    if (itemOf(l)->name != 'c') list.del(l);
    l = next;
  }
  EXPECT_EQ(visited, "abcdef");
  EXPECT_EQ(walk(list), "c");
}

}  // namespace

}  // namespace link_list_test
