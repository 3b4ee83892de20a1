/*
 * Keeps a red-black tree balanced through bare links, leaving key comparison to the typed wrapper
 * that picks the insertion point. The header acts as the root's parent and as the end position,
 * and caches the leftmost and rightmost nodes. Insertion and erasure therefore maintain those two
 * caches and the root along with the colours. The root is black after each insertion while the
 * header stays red, which is how stepping back tells the two apart.
 */
#include "src/otl/rb_tree.h"

namespace otl {

namespace {

// Lifts x's right child, which must exist, into x's place; in-order sequence is unchanged. Root is
// a reference to the header's parent field, so assigning it updates the tree itself.
void rotate_left(rb_node* x, rb_node*& root) {
    rb_node* y = x->right;
    x->right = y->left;
    if (y->left != nullptr) y->left->parent = x;
    y->parent = x->parent;
    if (x == root)
        root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void rotate_right(rb_node* x, rb_node*& root) {
    rb_node* y = x->left;
    x->left = y->right;
    if (y->right != nullptr) y->right->parent = x;
    y->parent = x->parent;
    if (x == root)
        root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

rb_node* minimum(rb_node* x) {
    while (x->left != nullptr) x = x->left;
    return x;
}

rb_node* maximum(rb_node* x) {
    while (x->right != nullptr) x = x->right;
    return x;
}

}  // namespace

rb_node* rb_next(rb_node* x) {
    if (x->right != nullptr) return minimum(x->right);
    rb_node* y = x->parent;
    // Climbs while coming from a right child; the first ancestor reached from its left side is the
    // successor. With a root as sole node, the climb goes on to the header and y returns to the
    // root, so the check after the loop keeps x at the header.
    while (x == y->right) {
        x = y;
        y = y->parent;
    }
    // Stepping past the rightmost node reaches the header (whose parent is the root).
    if (x->right != y) x = y;
    return x;
}

// Root and header are each other's parent, so the link test alone fits both; the red colour
// singles out the header.
rb_node* rb_prev(rb_node* x) {
    // The header (end) steps back to the rightmost node.
    if (x->color == kRbRed && x->parent != nullptr && x->parent->parent == x) return x->right;
    if (x->left != nullptr) return maximum(x->left);
    rb_node* y = x->parent;
    while (x == y->left) {
        x = y;
        y = y->parent;
    }
    return y;
}

// The caller passes a p whose chosen side is free, and for an empty tree the header with
// insert_left true.
void rb_insert_rebalance(bool insert_left, rb_node* x, rb_node* p, rb_header& tree) {
    rb_node& header = tree.header;
    rb_node*& root = header.parent;
    x->parent = p;
    x->left = x->right = nullptr;
    x->color = kRbRed;
    if (insert_left) {
        p->left = x;  // also makes leftmost = x when p is the header
        if (p == &header) {
            header.parent = x;
            header.right = x;
        } else if (p == header.left) {
            header.left = x;
        }
    } else {
        p->right = x;
        if (p == header.right) header.right = x;
    }
    // Only a red parent breaks the rules here. A red parent is never the root, so the grandparent
    // is a real node.
    while (x != root && x->parent->color == kRbRed) {
        rb_node* xpp = x->parent->parent;
        if (x->parent == xpp->left) {
            rb_node* y = xpp->right;
            // With a red uncle, recolouring suffices, but the grandparent turns red and may clash
            // with its own parent, so the check moves two levels up. Adding 4 to black 2 with red
            // 1 and 3 blackens 1 and 3.
            if (y != nullptr && y->color == kRbRed) {
                x->parent->color = kRbBlack;
                y->color = kRbBlack;
                xpp->color = kRbRed;
                x = xpp;
            } else {
                // An inner grandchild is first turned into an outer one; x then names the old
                // parent, so x->parent is right for the recolouring below.
                if (x == x->parent->right) {
                    x = x->parent;
                    rotate_left(x, root);
                }
                x->parent->color = kRbBlack;
                xpp->color = kRbRed;
                rotate_right(xpp, root);
            }
        } else {
            rb_node* y = xpp->left;
            if (y != nullptr && y->color == kRbRed) {
                x->parent->color = kRbBlack;
                y->color = kRbBlack;
                xpp->color = kRbRed;
                x = xpp;
            } else {
                if (x == x->parent->left) {
                    x = x->parent;
                    rotate_right(x, root);
                }
                // Adding 1, 2, 3 in order arrives here with x = 3: 2 turns black, 1 turns red, and
                // the rotation puts 2 on top.
                x->parent->color = kRbBlack;
                xpp->color = kRbRed;
                rotate_left(xpp, root);
            }
        }
    }
    // Recolouring may have reddened the root; blackening it adds one black to every path alike.
    root->color = kRbBlack;
    ++tree.count;
}

// Here x is the child that moves up into the gap and may be null, so x_parent records its parent
// separately.
void rb_erase(rb_node* z, rb_header& tree) {
    rb_node& header = tree.header;
    rb_node*& root = header.parent;
    rb_node*& leftmost = header.left;
    rb_node*& rightmost = header.right;
    rb_node* y = z;
    rb_node* x = nullptr;
    rb_node* x_parent = nullptr;

    if (y->left == nullptr) {
        x = y->right;
    } else if (y->right == nullptr) {
        x = y->left;
    } else {
        // The successor has no left child, so it can be lifted out with at most its right child to
        // reattach.
        y = minimum(y->right);
        x = y->right;
    }
    if (y != z) {
        // z has two children: its successor y takes its place.
        z->left->parent = y;
        y->left = z->left;
        if (y != z->right) {
            x_parent = y->parent;
            if (x != nullptr) x->parent = y->parent;
            y->parent->left = x;
            y->right = z->right;
            z->right->parent = y;
        } else {
            // The successor is z's own right child and keeps its right subtree, so the gap lies
            // directly beneath it.
            x_parent = y;
        }
        if (root == z)
            root = y;
        else if (z->parent->left == z)
            z->parent->left = y;
        else
            z->parent->right = y;
        y->parent = z->parent;
        // Swapping colours lets y keep the colouring of z's position, while z carries the colour
        // the tree really loses.
        const uint32_t c = y->color;
        y->color = z->color;
        z->color = c;
        y = z;  // y is the node actually removed
    } else {
        x_parent = y->parent;
        if (x != nullptr) x->parent = y->parent;
        if (root == z)
            root = x;
        else if (z->parent->left == z)
            z->parent->left = x;
        else
            z->parent->right = x;
        // Only this branch can remove an extreme node, since one with two children has neighbours
        // on both sides. A leftmost node has no left child, so the next one is the minimum of its
        // right subtree or else its parent.
        if (leftmost == z) leftmost = (z->right == nullptr) ? z->parent : minimum(x);
        if (rightmost == z) rightmost = (z->left == nullptr) ? z->parent : maximum(x);
    }
    // Losing a red node changes no black count; losing a black one leaves paths through x one
    // short.
    if (y->color != kRbRed) {
        while (x != root && (x == nullptr || x->color == kRbBlack)) {
            if (x == x_parent->left) {
                rb_node* w = x_parent->right;
                // A red sibling is rotated above the parent so that the new sibling is black, as
                // the cases below need. The sibling cannot be null, because its side has more
                // black nodes than x's.
                if (w->color == kRbRed) {
                    w->color = kRbBlack;
                    x_parent->color = kRbRed;
                    rotate_left(x_parent, root);
                    w = x_parent->right;
                }
                if ((w->left == nullptr || w->left->color == kRbBlack) &&
                    (w->right == nullptr || w->right->color == kRbBlack)) {
                    // Reddening the sibling evens out both sides, but the whole subtree is now one
                    // black short, so the shortage moves to the parent.
                    w->color = kRbRed;
                    x = x_parent;
                    x_parent = x_parent->parent;
                } else {
                    // Only the near nephew is red; this rotation moves the red to the far side,
                    // where the last rotation needs it.
                    if (w->right == nullptr || w->right->color == kRbBlack) {
                        w->left->color = kRbBlack;
                        w->color = kRbRed;
                        rotate_right(w, root);
                        w = x_parent->right;
                    }
                    // Erasing 1 from black 2 with black 1 and 3 and red 4 under 3 ends here: 3
                    // takes the top, with 2 and 4 black below it.
                    w->color = x_parent->color;
                    x_parent->color = kRbBlack;
                    if (w->right != nullptr) w->right->color = kRbBlack;
                    rotate_left(x_parent, root);
                    break;
                }
            } else {
                rb_node* w = x_parent->left;
                if (w->color == kRbRed) {
                    w->color = kRbBlack;
                    x_parent->color = kRbRed;
                    rotate_right(x_parent, root);
                    w = x_parent->left;
                }
                if ((w->right == nullptr || w->right->color == kRbBlack) &&
                    (w->left == nullptr || w->left->color == kRbBlack)) {
                    w->color = kRbRed;
                    x = x_parent;
                    x_parent = x_parent->parent;
                } else {
                    if (w->left == nullptr || w->left->color == kRbBlack) {
                        w->right->color = kRbBlack;
                        w->color = kRbRed;
                        rotate_left(w, root);
                        w = x_parent->left;
                    }
                    w->color = x_parent->color;
                    x_parent->color = kRbBlack;
                    if (w->left != nullptr) w->left->color = kRbBlack;
                    rotate_right(x_parent, root);
                    break;
                }
            }
        }
        // A red x makes up the missing black by turning black.
        if (x != nullptr) x->color = kRbBlack;
    }
    --tree.count;
    if (tree.count == 0) tree.reset();
    // Comes last because the steps above still read z's links and colour.
    z->clear_links();
}

void rb_clear_all(rb_header& tree) {
    rb_node* x = tree.header.parent;
    // Walk down and clear bottom-up without recursion.
    while (x != nullptr) {
        if (x->left != nullptr) {
            x = x->left;
        } else if (x->right != nullptr) {
            x = x->right;
        } else {
            // A node is cleared only as a leaf, after its parent's link to it is cut, so the walk
            // resumes at the parent and finds the other child or another leaf. Reaching the header
            // ends it.
            rb_node* p = x->parent;
            if (p != &tree.header) {
                if (p->left == x)
                    p->left = nullptr;
                else
                    p->right = nullptr;
            } else {
                p = nullptr;
            }
            x->clear_links();
            x = p;
        }
    }
    tree.reset();
}

}  // namespace otl
