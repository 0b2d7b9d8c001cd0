#include "engine/physics/internal/triangle_box.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using engine::detail::TriangleBoxScreen;
using engine::detail::TriangleMeetsBox;

// The screen may let through boxes the exact test rejects, never the other way round: a cell
// it turned away that the triangle meets would lose the triangle from the grid. Triangles of
// every shape, slivers and ones all but flat along an axis among them, far from the origin as
// well as near it, against boxes strewn around them, many just touching.
TEST(TriangleBoxScreenTest, NeverTurnsAwayABoxTheTriangleMeets) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    const btVector3 half(0.6f, 0.6f, 0.6f);
    for (const float offset : {0.0f, 700.0f, -4000.0f}) {
        int met = 0, screened = 0;
        for (int t = 0; t < 400; ++t) {
            const btVector3 base(offset + unit(random), unit(random) * 20, offset + unit(random));
            const float size = t % 3 == 0 ? 0.05f : (t % 3 == 1 ? 3.0f : 30.0f);
            btVector3 corners[3];
            for (btVector3& corner : corners)
                corner = base + btVector3(unit(random), unit(random), unit(random)) * size;
            if (t % 5 == 0) corners[2] = corners[0] + (corners[1] - corners[0]) * 0.5f +
                                         btVector3(0, 1e-4f, 0);  // a sliver
            if (t % 7 == 0) corners[1].setY(corners[0].y());      // an edge along the ground
            const float extent = std::fabs(offset) + 100;
            const TriangleBoxScreen screen(corners, half, extent);
            for (int b = 0; b < 200; ++b) {
                const btVector3 centre =
                    corners[b % 3] + (corners[(b + 1) % 3] - corners[b % 3]) * (unit(random) + 1) / 2 +
                    btVector3(unit(random), unit(random), unit(random)) * 1.3f;
                const btVector3 local[3] = {corners[0] - centre, corners[1] - centre,
                                            corners[2] - centre};
                const bool meets = TriangleMeetsBox(local, half);
                const bool passes = screen.MayMeet(centre);
                met += meets;
                screened += !passes;
                ASSERT_TRUE(passes || !meets)
                    << "offset " << offset << ", triangle " << t << ", box " << b;
            }
        }
        // Both answers came up often enough for the check above to mean something.
        EXPECT_GT(met, 10000) << offset;
        EXPECT_GT(screened, 10000) << offset;
    }
}

}  // namespace
