/*
 * Reduces weighted colours to at most maxColors_ leaves of an octree. Insert walks each colour
 * down from the root, using one bit of red, green and blue per level to choose the child, and adds
 * the colour's weighted sums to every node it passes, so a node's sums cover its whole subtree.
 * Reduce turns a chosen branching node into a leaf and lowers leafDepth_. Colors averages each
 * leaf.
 */
#include "image/core/palette_octree.h"

namespace qv {

struct TPaletteOctree::Node {
  int depth = 0;
  bool leaf = false;
  // Sums of the weight, and of weight times each channel, over the colours reaching this node; a
  // leaf's colour is each channel sum divided by count.
  uint64_t count = 0, sumR = 0, sumG = 0, sumB = 0;
  int children = 0;
  std::unique_ptr<Node> child[8];
  Node* next = nullptr;  // reducible list of this depth
  Node* prev = nullptr;
  // Marks membership of reducible_, so Unlink can be called on any node.
  bool listed = false;

  // Reductions merge the darkest candidates first.
  uint64_t Key() const { return 2 * sumR + 3 * sumG + sumB; }
};

TPaletteOctree::TPaletteOctree(int maxColors)
    : maxColors_(maxColors), root_(std::make_unique<Node>()) {}

TPaletteOctree::~TPaletteOctree() = default;

void TPaletteOctree::Add(TRGB color, uint64_t weight) {
  Insert(color, weight);
  // One reduction normally suffices; the loop only guards the count.
  while (leaves_ > maxColors_ && Reduce()) {
  }
}

void TPaletteOctree::Insert(TRGB color, uint64_t weight) {
  const uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  Node* node = root_.get();
  for (;;) {
    node->sumR += weight * r;
    node->sumG += weight * g;
    node->sumB += weight * b;
    node->count += weight;
    if (node->leaf || node->depth >= leafDepth_) return;
    int shift = 7 - node->depth;
    // At depth 0, r=200, g=100, b=130 each give bit 7, so the child is 4 + 0 + 1 = 5.
    int index = 4 * ((r >> shift) & 1) + 2 * ((g >> shift) & 1) + ((b >> shift) & 1);
    if (!node->child[index]) {
      auto c = std::make_unique<Node>();
      c->depth = node->depth + 1;
      c->leaf = c->depth >= leafDepth_;
      if (c->leaf) ++leaves_;
      node->child[index] = std::move(c);
      ++node->children;
    } else if (node->children > 1 && !node->listed) {
      Link(node);
    }
    node = node->child[index].get();
  }
}

void TPaletteOctree::Link(Node* node) {
  node->next = reducible_[node->depth];
  node->prev = nullptr;
  if (node->next) node->next->prev = node;
  reducible_[node->depth] = node;
  node->listed = true;
}

void TPaletteOctree::Unlink(Node* node) {
  if (!node->listed) return;
  if (node->prev)
    node->prev->next = node->next;
  else
    reducible_[node->depth] = node->next;
  if (node->next) node->next->prev = node->prev;
  node->next = node->prev = nullptr;
  node->listed = false;
}

TPaletteOctree::Node* TPaletteOctree::PickReducible() {
  // Deepest depth first; each list is searched whole for the smallest Key.
  for (int d = leafDepth_ - 1; d >= 0; --d) {
    Node* best = reducible_[d];
    for (Node* n = best; n; n = n->next)
      if (n->Key() < best->Key()) best = n;
    if (best) return best;
  }
  // Nodes gain their list place only when a later colour passes an existing child, so the
  // lists can be empty while leaves are still too many: then the deepest node with two or
  // more children is merged, and the result never exceeds N colours.
  return DeepestBranching(root_.get(), nullptr);
}

TPaletteOctree::Node* TPaletteOctree::DeepestBranching(Node* node, Node* best) const {
  if (node->leaf) return best;
  if (node->children >= 2 && (!best || node->depth > best->depth ||
                              (node->depth == best->depth && node->Key() < best->Key())))
    best = node;
  for (auto& c : node->child)
    if (c) best = DeepestBranching(c.get(), best);
  return best;
}

void TPaletteOctree::DeleteChildren(Node* node) {
  for (auto& c : node->child) {
    if (!c) continue;
    // Descendants are unlinked before being freed, so no list keeps a freed node.
    DeleteChildren(c.get());
    Unlink(c.get());
    if (c->leaf) --leaves_;
    c.reset();
  }
  node->children = 0;
}

bool TPaletteOctree::Reduce() {
  Node* node = PickReducible();
  if (!node) return false;
  Unlink(node);
  DeleteChildren(node);
  // Its sums already include every colour below it, so the new leaf stands for their average.
  node->leaf = true;
  ++leaves_;
  // Reducing a depth-6 node while leafDepth_ is 8 sets leafDepth_ to 7, so later colours stop no
  // deeper than depth 7.
  if (node->depth < leafDepth_ - 1) leafDepth_ = node->depth + 1;
  return true;
}

void TPaletteOctree::Collect(const Node* node, std::vector<TRGB>& out) const {
  if (node->leaf) {
    // Zero-weight leaves are skipped; the averages truncate.
    if (node->count > 0)
      out.push_back(RGB(static_cast<uint32_t>(node->sumR / node->count),
                        static_cast<uint32_t>(node->sumG / node->count),
                        static_cast<uint32_t>(node->sumB / node->count)));
    return;
  }
  for (const auto& c : node->child)
    if (c) Collect(c.get(), out);
}

std::vector<TRGB> TPaletteOctree::Colors() const {
  std::vector<TRGB> out;
  Collect(root_.get(), out);
  return out;
}

}  // namespace qv
