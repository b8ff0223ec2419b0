// The tower rows: kinds, widths, signs, tile sets and the draws from the tower's generator.
#include "game_fixture.h"
#include "sim/rand.h"

class MapTest : public GameFixture {
protected:
    Tmap m{};
    uint32_t rs = 0;   // the tower's generator
    // Generates the row that follows counter L-1, i.e. the row of counter L + 1... as the
    // game does: room[31] holds the previous newest row.
    const Tfloor &row_after(int L)
    {
        m.room[31].level = L;
        add_floor(&m, &rs, settings);
        return m.room[31];
    }
};

TEST(GameRand, ClassicSequenceAndRange)
{
    game_srand(1);
    for (int v : kRandFromSeed1) EXPECT_EQ(game_rand(), v);
    game_srand(0xFFFFFFFFu);
    for (int i = 0; i < 1000; i++) {
        int v = game_rand();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
}

// The tower's generator is the same arithmetic on a state of its own.
TEST(GameRand, TowerGeneratorKeepsItsOwnState)
{
    game_srand(99);
    uint32_t state = 1;
    for (int v : kRandFromSeed1) EXPECT_EQ(rand_next(state), v);
    EXPECT_EQ(game_rand_state, 99u);
    uint32_t a = 0xFFFFFFFFu;
    game_srand(0xFFFFFFFFu);
    for (int i = 0; i < 100; i++) EXPECT_EQ(rand_next(a), game_rand());
}

TEST_F(MapTest, ThirtyRowsAfterReset)
{
    rs = 1;
    game_srand(4242);
    reset_map(&m);
    for (int i = 0; i < 30; i++) add_floor(&m, &rs, settings);
    EXPECT_EQ(game_rand_state, 4242u);   // the tower draws from its own generator only
    EXPECT_EQ(m.offset, 0);
    // room[0] and room[1] stay cleared
    for (int k = 0; k < 2; k++) {
        EXPECT_NE(m.room[k].empty, 0);
        EXPECT_EQ(m.room[k].level, 0);
    }
    // the ground: wall to wall, no sign, first tile set
    EXPECT_EQ(m.room[2].level, 1);
    EXPECT_EQ(m.room[2].empty, 0);
    EXPECT_EQ(m.room[2].start_tile, 0);
    EXPECT_EQ(m.room[2].end_tile, 40);
    EXPECT_EQ(m.room[2].sign, 0);
    EXPECT_EQ(m.room[2].tiles, 0);
    for (int k = 3; k <= 6; k++) EXPECT_NE(m.room[k].empty, 0) << k;
    // floor 1 (counter 6): width number 16838 -> 6 + 16838 % 9 = 14, position 5758
    EXPECT_EQ(m.room[7].level, 6);
    EXPECT_EQ(m.room[7].empty, 0);
    EXPECT_EQ(m.room[7].start_tile, 5 + 5758 % (30 - 14));
    EXPECT_EQ(m.room[7].end_tile, m.room[7].start_tile + 14);
    // floor 2 (counter 11)
    int w2 = 6 + 10113 % 9;
    EXPECT_EQ(m.room[12].start_tile, 5 + 17515 % (30 - w2));
    EXPECT_EQ(m.room[12].end_tile - m.room[12].start_tile, w2);
    EXPECT_EQ(m.room[31].level, 30);
    // the ground's platform line is at 432 while the offset is 0
    int fy = NO_FLOOR_MARKER, fx1 = 0, fx2 = 0;
    getFloorData(&m, 431, &fy, &fx1, &fx2);
    EXPECT_EQ(fy, 432);
    EXPECT_EQ(fx1, -2);
    EXPECT_EQ(fx2, 657);
}

TEST_F(MapTest, FirstRowDrawsNoNumber)
{
    rs = 1;
    reset_map(&m);
    add_floor(&m, &rs, settings);
    EXPECT_EQ(rand_next(rs), kRandFromSeed1[0]);
}

TEST_F(MapTest, RowKindsByCounter)
{
    struct Case { int L; int wall; int empty; int sign; int tiles; };
    const Case cases[] = {
        {250, 1, 0, 50, 0},    // floor 50
        {500, 1, 0, 100, 1},   // floor 100
        {50, 0, 0, 10, 0},     // floor 10: ordinary, with a sign
        {5000, 1, 0, 1000, 10},// floor 1000
        {5250, 0, 0, 1050, 10},// 5250 % 250 == 0 but beyond 5004: ordinary
        {7500, 1, 0, 1500, 10},// floor 1500
        {10000, 1, 0, 2000, 10},
        {12500, 1, 0, 2500, 10},
        {12750, 0, 0, 2550, 10},
        {251, 0, 1, 0, 0},     // between floors
        {4999, 0, 1, 0, 9},
    };
    for (const Case &c : cases) {
        rs = 5;
        const Tfloor &r = row_after(c.L);
        EXPECT_EQ(r.level, c.L + 1) << c.L;
        EXPECT_EQ(r.empty != 0, c.empty != 0) << c.L;
        if (c.wall) {
            EXPECT_EQ(r.start_tile, 0) << c.L;
            EXPECT_EQ(r.end_tile, 40) << c.L;
        }
        EXPECT_EQ(r.sign, c.sign) << c.L;
        EXPECT_EQ(r.tiles, c.tiles) << c.L;
    }
}

TEST_F(MapTest, ShrinkWidthsAndDraws)
{
    // floor, floor_size, width before placement (-1: drawn from the first number), draws
    struct Case { int floor; int size; int width; int draws; };
    const Case cases[] = {
        {1, 1, -1, 2},      // k = 9
        {31, 1, -1, 2},     // k = 8
        {241, 1, -1, 2},    // k = 1: always 6
        {271, 1, 6, 2},     // k < 1: width number drawn, unused
        {599, 1, 6, 2},
        {601, 1, 6, 1},     // N = 3006: one draw
        {1001, 1, 5, 1},
        {1050, 1, 5, 1},
        {1501, 1, 4, 1},
        {2001, 1, 3, 1},
        {9999, 1, 3, 1},
        {10001, 1, 2, 1},
        {601, 0, 8, 1},     // "Wide" +2
        {601, 4, 1, 1},     // "Tiny" -6 gives 0, raised to 1
        {10001, 4, 1, 1},
    };
    for (const Case &c : cases) {
        set_settings(1, c.size, 5, 1, 1);
        rs = 1;
        const Tfloor &r = row_after(5 * c.floor);
        ASSERT_EQ(r.empty, 0) << c.floor;
        int w = c.width;
        int pos = kRandFromSeed1[c.draws - 1];
        if (w < 0) {
            int k = (300 - c.floor) / 30;
            w = 6 + kRandFromSeed1[0] % k;
        }
        EXPECT_EQ(r.end_tile - r.start_tile, w) << c.floor;
        EXPECT_EQ(r.start_tile, 5 + pos % (30 - w)) << c.floor;
        EXPECT_EQ(rand_next(rs), kRandFromSeed1[c.draws]) << "draws of floor " << c.floor;
    }
}

TEST_F(MapTest, NoShrinkDrawsTwo)
{
    set_settings(0, 1, 5, 1, 1);
    for (int floor : {1, 701, 3001}) {
        rs = 1;
        const Tfloor &r = row_after(5 * floor);
        int w = 6 + kRandFromSeed1[0] % 10;
        EXPECT_EQ(r.end_tile - r.start_tile, w);
        EXPECT_EQ(r.start_tile, 5 + kRandFromSeed1[1] % (30 - w));
        EXPECT_EQ(rand_next(rs), kRandFromSeed1[2]);
    }
}

TEST_F(MapTest, PlatformsStayBetweenColumns5And34)
{
    for (int size = 0; size < 5; size++) {
        set_settings(1, size, 5, 1, 1);
        rs = 77;
        reset_map(&m);
        for (int i = 0; i < 6000; i++) {
            add_floor(&m, &rs, settings);
            const Tfloor &r = m.room[31];
            if (r.empty || (r.start_tile == 0 && r.end_tile == 40)) continue;
            EXPECT_GE(r.start_tile, 5);
            EXPECT_LE(r.end_tile, 34);
        }
    }
}

TEST_F(MapTest, QueriesAtTheEdgesOfTheMap)
{
    reset_map(&m);
    for (int k = 0; k < 32; k++) {
        m.room[k].empty = 0;
        m.room[k].level = 100 + k;
        m.room[k].start_tile = k;
        m.room[k].end_tile = k + 1;
    }
    m.offset = 21;   // 21 % 16 = 5
    struct Case { int cy; int level; int fy; };
    const Case cases[] = {
        {478, 100, 16 * 29 + 5},   // room[0]
        {-33, 131, 16 * -2 + 5},   // room[31]
        {479, 0, NO_FLOOR_MARKER}, // outside
        {-34, 0, NO_FLOOR_MARKER},
        {431, 102, 16 * 27 + 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(get_level(&m, c.cy), c.level) << c.cy;
        int fy = NO_FLOOR_MARKER, fx1 = 1, fx2 = 1;
        getFloorData(&m, c.cy, &fy, &fx1, &fx2);
        EXPECT_EQ(fy, c.fy) << c.cy;
        if (c.fy == NO_FLOOR_MARKER) {
            EXPECT_EQ(fx1, 1);
            EXPECT_EQ(fx2, 1);
        } else {
            int k = 29 - ((c.cy + 1) >> 4);
            EXPECT_EQ(fx1, 16 * m.room[k].start_tile - 2);
            EXPECT_EQ(fx2, 16 * m.room[k].end_tile + 17);
        }
    }
    // an empty row answers its counter but no platform
    m.room[0].empty = -1;
    EXPECT_EQ(get_level(&m, 478), 100);
    int fy = NO_FLOOR_MARKER, fx1 = 0, fx2 = 0;
    getFloorData(&m, 478, &fy, &fx1, &fx2);
    EXPECT_EQ(fy, NO_FLOOR_MARKER);
}
