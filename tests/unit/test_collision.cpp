// Landing, walking off and the segment test of the two feet.
#include "sim/collision.h"
#include "game_fixture.h"

// Every test starts from a reset map that has at most the one platform row, kRow, which platform
// fills in. collide zeroes events before each call, so every check sees only that call's events.
class CollisionTest : public GameFixture {
protected:
    static const int kRow = 10;   // platform line at 16 * (29 - 10) = 304 while offset is 0
    void SetUp() override
    {
        GameFixture::SetUp();
        reset_map(&g.map);
    }
    void platform(int start_tile, int end_tile)
    {
        g.map.room[kRow].empty = 0;
        g.map.room[kRow].start_tile = start_tile;
        g.map.room[kRow].end_tile = end_tile;
    }
    void place(double x, double y, int status) { player.x = x; player.y = y; player.status = status; }
    void collide(int lastX, int lastY)
    {
        events = 0;
        handle_player_collision_vector(g, lastX, lastY, &events);
    }
};

TEST_F(CollisionTest, StandingStillChangesNothing)
{
    platform(10, 25);
    // Here y equals lastY, and 303 is one pixel above the line at 304. So the player neither lands
    // nor moves, whatever sx holds.
    place(250.0, 303.0, 0);
    player.sx = 0.3;
    collide(250, 303);
    EXPECT_EQ(player.status, 0);
    EXPECT_EQ(player.edge, 0);
    EXPECT_EQ(player.x, 250.0);
    EXPECT_EQ(player.y, 303.0);
    EXPECT_EQ(events, 0u);
}

TEST_F(CollisionTest, WalkingOffTheRightEnd)
{
    platform(10, 20);   // line from 158 to 337
    struct Case { int x; int edge; int status; };
    // With the right end at 337, x up to 326 stands fully on the platform. From 327 to 348 the
    // right edge is marked while the player still stands. At 349 the status drops to 3.
    const Case cases[] = {{326, 0, 0}, {327, 1, 0}, {348, 1, 0}, {349, 0, 3}};
    for (const Case &c : cases) {
        place(c.x, 303.0, 0);
        player.edge = 0;
        collide(c.x, 303);
        EXPECT_EQ(player.edge, c.edge) << c.x;
        EXPECT_EQ(player.status, c.status) << c.x;
        EXPECT_EQ(events, 0u) << c.x;   // walking off is no landing
    }
    // overhanging the left end
    place(160.0, 303.0, 0);
    collide(160, 303);
    EXPECT_EQ(player.edge, 2);
}

TEST_F(CollisionTest, LandingPlacesTheFeet)
{
    // Each case comes down from 300 to 310, across the line at 304. A landing puts y at 303,
    // clears sy and rotate, sets status 0 and raises only EV_LAND. In the third case x ends at
    // 250.0, the lastX passed as (int)250.7.
    struct Case { int st, et; double x; int lastY; double y; int status; double want_x; };
    const Case cases[] = {
        {18, 25, 289.0, 300, 310.0, 2, 289.0},   // right foot alone at 300
        {10, 19, 311.0, 300, 310.0, 3, 311.0},   // left foot alone at 300
        {5, 30, 250.7, 298, 306.0, 2, 250.0},    // straight down, both feet
    };
    for (const Case &c : cases) {
        reset_map(&g.map);
        platform(c.st, c.et);
        place(c.x, c.y, c.status);
        player.sy = 4.0;
        player.rotate = 1;
        // Starting at -1 shows whether the landing wrote land_x.
        g.land_x = -1;
        collide((int)c.x, c.lastY);
        EXPECT_EQ(player.status, 0);
        EXPECT_EQ(player.y, 303.0);
        EXPECT_EQ(player.sy, 0.0);
        EXPECT_EQ(player.rotate, 0);
        EXPECT_EQ(player.x, c.want_x) << c.x;
        EXPECT_EQ(events, (unsigned)EV_LAND) << c.x;
        EXPECT_EQ(g.land_x, c.x) << c.x;   // the landing sound pans to where he came down
    }
}

TEST_F(CollisionTest, RisingPassesThrough)
{
    platform(5, 30);
    // Moving up from 308 to 300 crosses the line at 304, but a rising player does not land.
    place(250.0, 300.0, 1);
    player.sy = -8.0;
    collide(250, 308);
    EXPECT_EQ(player.status, 1);
    EXPECT_EQ(player.y, 300.0);
    EXPECT_EQ(events, 0u);
}

TEST_F(CollisionTest, NoPlatformNearby)
{
    // The reset map has no platform here, so status 2 becomes 3 and keeps edge 2, while status 1
    // is left as it is.
    place(250.0, 250.0, 2);
    player.edge = 2;
    collide(250, 245);
    EXPECT_EQ(player.status, 3);
    EXPECT_EQ(player.edge, 2);
    place(250.0, 250.0, 1);
    collide(250, 245);
    EXPECT_EQ(player.status, 1);
    EXPECT_EQ(events, 0u);
}

TEST(LineIntersect, CasesOfTheSegmentTest)
{
    // The first four values are the platform segment and the next four are the path. A miss
    // returns 0, and ix and iy end at -1.
    struct Case { int a[8]; int hit; int ix, iy; };
    const Case cases[] = {
        {{0, 10, 100, 10, 50, 0, 50, 20}, 1, 50, 10},
        {{0, 10, 100, 10, 50, 11, 50, 10}, 1, 50, 10},   // touching at the end of a path
        {{0, 10, 100, 10, 0, 10, 100, 10}, 0, -1, -1},   // collinear
        {{0, 10, 100, 10, 50, 5, 50, 5}, 0, -1, -1},     // path of length 0
        {{0, 10, 100, 10, 150, 0, 150, 20}, 0, -1, -1},  // beyond the end
        {{0, 10, 100, 10, 50, 11, 50, 30}, 0, -1, -1},   // below the line
        {{0, 10, 64, 10, 20, 0, 21, 20}, 1, 21, 10},     // crossing at 20.5: halves round up
    };
    for (const Case &c : cases) {
        int ix = -1, iy = -1;
        int hit = line_intersect(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], c.a[6], c.a[7], &ix, &iy);
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(ix, c.ix);
        EXPECT_EQ(iy, c.iy);
    }
}
