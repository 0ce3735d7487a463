#pragma once

class BSPTree;

// A large beam tree is walked from its root by every polygon that goes in, and its nodes lie in
// memory in the order they were made, so that the nodes of one walk are scattered far apart.
// This copies the tree into a fresh pool in depth-first order, each node followed by the
// subtree of its first beam plane's outside, then the next plane's, then its front subtree, so
// that a walk leaving through the first planes reads memory that lies close together, and
// frees the old nodes. The tree is the same tree afterwards in everything but where its nodes
// lie. It must be a tree made at an empty link by insertions (or by this copy), whose old pool
// goes whole (BSPTree::ClearWhole), and hold no pending item then (items point at nodes).
//
// When the host has no room for the copy, the tree is left as it was and the answer is false;
// nothing else is affected (the out-of-memory flag is not raised: the tree only stays slower).
bool RelayoutBeamTree(BSPTree& root);
