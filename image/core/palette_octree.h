// The octree that reduces a weighted set of palette colours to at most N.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/core/types.h"

namespace qv {

class TPaletteOctree {
 public:
  explicit TPaletteOctree(int maxColors);
  ~TPaletteOctree();
  TPaletteOctree(const TPaletteOctree&) = delete;
  TPaletteOctree& operator=(const TPaletteOctree&) = delete;

  // Inserts a colour with its pixel count, then reduces while there are more than N leaves.
  void Add(TRGB color, uint64_t weight);
  int Leaves() const { return leaves_; }
  // The leaf colours, depth first with children 0..7 in order.
  std::vector<TRGB> Colors() const;

 private:
  struct Node;
  void Insert(TRGB color, uint64_t weight);
  bool Reduce();
  Node* PickReducible();
  Node* DeepestBranching(Node* node, Node* best) const;
  void DeleteChildren(Node* node);
  void Link(Node* node);
  void Unlink(Node* node);
  void Collect(const Node* node, std::vector<TRGB>& out) const;

  int maxColors_;
  int leafDepth_ = 8;
  int leaves_ = 0;
  std::unique_ptr<Node> root_;
  Node* reducible_[8] = {};
};

}  // namespace qv
