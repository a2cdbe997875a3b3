// Grid files written by our writer, searched for routes and slid against.

#include "game/GridPathFinder.h"
#include "core/Hash.h"
#include "core/Path.h"
#include "support/DataTreeFixture.h"
#include "tools/formats/GridWriter.h"

#include <cmath>
#include <string>

namespace
{
bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Renders a path as one "(x,z)" per point, each rounded to the nearest integer and y dropped, so a
// whole route compares as a single string; a path with no points gives the empty string.
std::string Points(const Path& path)
{
    std::string text;
    for (int i = 0; i < path.GetPointCount(); ++i)
    {
        const Vec3& p = path.GetPoint(i).position;
        text +=
            "(" + std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.z))) + ")";
    }
    return text;
}

// Pairs each picture character with the token the writer puts in the file; read back as numbers,
// '.' gives 0, '#' gives 1 and '~' gives 2, which is why kWall is 1.
const std::vector<std::pair<char, std::string>> kNumbers = {{'.', "0"}, {'#', "1"}, {'~', "2"}};
// The value of '#' cells; the route tests add it as impassable only after loading, since a type
// added before the load does not apply to the loaded cells.
constexpr uint32_t kWall = 1;

// Cells of 10 x 10 placed from the world origin, one world unit a file unit.
class GridPathFinderTest : public DataTreeTest
{
protected:
    // Writes and loads the picture; the grid covers (0, 0) to (10 columns, 10 rows).
    bool Load(const std::vector<std::string>& picture,
              const std::vector<std::pair<char, std::string>>& tokens = kNumbers,
              const std::string& lineEnd = "\n")
    {
        // Rows are the picture's strings and columns their characters, so {"..#.", "~..#", "...."}
        // gives 4 columns by 3 rows.
        GridFileSpec spec = GridFromPicture(picture, tokens);
        spec.cellWidth = spec.cellHeight = 10.0f;
        spec.lineEnd = lineEnd;
        // Passing the picture's size keeps the world placement at 10 units per cell whatever the
        // grid's shape.
        return LoadText(GridWrite(spec), spec.columns, spec.rows);
    }

    // The placement spans columns*10 by rows*10 from the origin, so a 4 by 3 grid covers (0,0,0)
    // to (40,0,30); the 1 by 1 default suits texts that are meant to be refused.
    bool LoadText(const std::string& text, int columns = 1, int rows = 1)
    {
        // Every load rewrites the same file and mounts the tree again so LoadFile reads the new
        // text; LoadFile takes the name below data/.
        EXPECT_TRUE(dir.WriteFile("data/grids/board.txt", text));
        Mount();
        // The placement is set before LoadFile on every call, so even a refused file changes it,
        // while the damaged-file test shows the grid's sizes stay.
        finder.SetGridToRealWorld(Vec3(0, 0, 0), Vec3(10.0f * columns, 0, 10.0f * rows));
        return finder.LoadFile("grids/board.txt");
    }

    // The middle of a cell under the 10-unit placement; Centre(2, 1) is (25, 0, 15).
    static Vec3 Centre(int column, int row) { return Vec3(10.0f * column + 5, 0, 10.0f * row + 5); }

    // Lives for the whole test, so each Load or LoadText works on the grid the one before left
    // behind.
    GridPathFinder finder;
};

TEST_F(GridPathFinderTest, ReadsSizesAndCellsRowByRow)
{
    // GetSquare takes the column first: (2, 0) is the '#' in "..#." and (0, 1) the '~' that starts
    // the second row.
    ASSERT_TRUE(Load({"..#.", "~..#", "...."}));
    EXPECT_TRUE(m_log.Empty()) << m_log.Text();
    EXPECT_EQ(finder.GetGridWidth(), 4);
    EXPECT_EQ(finder.GetGridHeight(), 3);
    EXPECT_EQ(finder.GetCellSizeWidth(), 10.0f);
    EXPECT_EQ(finder.GetCellSizeHeight(), 10.0f);
    EXPECT_EQ(finder.GetSquare(2, 0), 1);
    EXPECT_EQ(finder.GetSquare(0, 1), 2);
    EXPECT_EQ(finder.GetSquare(3, 1), 1);
    EXPECT_EQ(finder.GetSquare(3, 2), 0);
    // Any column or row outside the grid answers -1 on either side; 45 is past this grid and past
    // the 45 by 45 table too.
    for (const auto& outside : {std::pair<int, int>{-1, 0}, {0, -1}, {45, 0}, {0, 45}})
        EXPECT_EQ(finder.GetSquare(outside.first, outside.second), -1);
    // GetWorldPos gives a cell's centre: column 3 is 3*10+5 = 35 and row 2 is 2*10+5 = 25.
    EXPECT_TRUE(Near(finder.GetWorldPos(3, 2), Vec3(35, 0, 25)));
    // x 25 falls in column 2 and z 5 in row 0, the '#' cell, so its type is 1.
    EXPECT_EQ(finder.GetTileTypeFromWorld(Vec3(25, 0, 5)), 1);
}

TEST_F(GridPathFinderTest, NamesAtLineEndsHashWithoutTheLineEnd)
{
    // With UseStrings each token is read as a name and stored as its hash, which is cast back to
    // uint32_t for comparing.
    finder.UseStrings();
    const std::vector<std::pair<char, std::string>> names = {
        {'.', "grass"}, {'~', "river"}, {'^', "mountain"}};
    // "\r\n" line ends check that neither the last token of a row nor the first of the next picks
    // up line-end characters before hashing.
    ASSERT_TRUE(Load({".~", "^.", "~~"}, names, "\r\n"));
    EXPECT_EQ(uint32_t(finder.GetSquare(1, 0)), HashString("river"));    // the last cell of a row
    EXPECT_EQ(uint32_t(finder.GetSquare(0, 1)), HashString("mountain")); // the first after a line end
    EXPECT_EQ(uint32_t(finder.GetSquare(1, 2)), HashString("river"));    // the last token of the file
    // Cells holding the hash of "river" become impassable; Grid().cells is indexed column first,
    // so cells[1][0] is the '~' ending row 0 and cells[0][0] the '.' before it.
    finder.AddImpassibleTypeByString("river");
    EXPECT_FALSE(finder.Grid().cells[1][0].passable);
    EXPECT_TRUE(finder.Grid().cells[0][0].passable);
}

TEST_F(GridPathFinderTest, SettingOutsideTheTableIsIgnored)
{
    ASSERT_TRUE(Load({"..", ".."}));
    // Writes inside the table land, by number and by name, the name stored as its hash just like
    // loaded cells.
    finder.SetSquare(1, 1, 7);
    finder.SetSquareByString(0, 1, "gate");
    // -2147483647 - 1 spells the lowest int, because the literal 2147483648 does not fit in int;
    // none of these out-of-range writes may reach any of the four cells.
    for (const auto& outside : {std::pair<int, int>{-1, 0}, {0, -1}, {45, 0}, {0, 45}, {-2147483647 - 1, 0}})
        finder.SetSquare(outside.first, outside.second, 9);
    EXPECT_EQ(finder.GetSquare(1, 1), 7);
    EXPECT_EQ(uint32_t(finder.GetSquare(0, 1)), HashString("gate"));
    EXPECT_EQ(finder.GetSquare(0, 0), 0);
}

// One refused text: label names it in failure output and report is a substring the log must
// contain.
struct BadFileCase
{
    const char* label;
    const char* text;
    const char* report;
};

TEST_F(GridPathFinderTest, OversizedAndDamagedFilesAreRefused)
{
    // A 3 by 2 grid is loaded first so each refusal can be checked to leave those sizes in place.
    ASSERT_TRUE(Load({"...", "..."}));
    // The header gives rows before columns, as the reports show; a count above 45, zero or
    // negative is refused, words read as 0, and a header cut to three fields, an empty text or
    // only separators count as damaged.
    const BadFileCase cases[] = {
        {"46 rows", "46,2,1,1,0,0", "46 rows by 2 columns do not fit the 45 by 45 table"},
        {"46 columns", "2,46,1,1,0,0", "2 rows by 46 columns"},
        {"no rows", "0,2,1,1", "0 rows by 2 columns"},
        {"negative", "3,-1,1,1", "3 rows by -1 columns"},
        {"words", "rows,columns,1,1", "0 rows by 0 columns"},
        {"header cut", "3,3,1", "is damaged"},
        {"empty", "", "is damaged"},
        {"line ends only", "\n,\r\n,\n", "is damaged"},
    };
    for (const BadFileCase& c : cases)
    {
        // Cleared per case so a report from one case cannot satisfy the next.
        m_log.Clear();
        EXPECT_FALSE(LoadText(c.text)) << c.label;
        EXPECT_TRUE(m_log.Contains(c.report)) << c.label << ": " << m_log.Text();
        EXPECT_EQ(finder.GetGridWidth(), 3) << c.label;
        EXPECT_EQ(finder.GetGridHeight(), 2) << c.label;
    }
    m_log.Clear();
    // A name with no file behind it fails with exactly this one line.
    EXPECT_FALSE(finder.LoadFile("grids/missing.txt"));
    EXPECT_EQ(m_log.Text(), "Open fire data grids/missing.txt failed.\n");
}

TEST_F(GridPathFinderTest, AShortFileLeavesTheRestOfTheCellsAlone)
{
    // The header asks for 2 by 2 but only three cell values follow; cells fill row by row, so
    // (0,0), (1,0) and (0,1) get 1 and (1,1) keeps 0.
    ASSERT_TRUE(LoadText("2,2,10,10,\n1,1,\n1", 2, 2));
    EXPECT_EQ(finder.GetSquare(0, 1), 1);
    EXPECT_EQ(finder.GetSquare(1, 1), 0);
}

// One route search: the grid picture, the world start and goal, and the expected rounded points.
struct RouteCase
{
    const char* label;
    std::vector<std::string> picture;
    Vec3 from, to;
    const char* points; // rounded x, z of each point; null when no route
};

TEST_F(GridPathFinderTest, RoutesRunThroughCellCentres)
{
    // (6, 4) lies in cell (0, 0) but off its centre (5, 5), so each found route shows it starts
    // and ends at the exact given positions with cell centres between, as in
    // (6,4)(15,5)(25,5)(36,4).
    const Vec3 inFirst(6, 0, 4);
    // In "no corner cutting" the diagonal from cell (0,0) to (1,1) passes the wall at (1,0), so
    // the route steps down to (0,1) first; with both side cells walled, as in "blocked diagonal
    // only", there is no route at all.
    const RouteCase cases[] = {
        {"same cell", {"....", "...."}, inFirst, Vec3(3, 0, 8), "(6,4)(3,8)"},
        {"straight along a row", {"....", "...."}, inFirst, Vec3(36, 0, 4), "(6,4)(15,5)(25,5)(36,4)"},
        {"diagonal in the open",
         {"....", "....", "....", "...."},
         inFirst,
         Vec3(35, 0, 35),
         "(6,4)(15,15)(25,25)(35,35)"},
        {"no corner cutting", {".#.", "...", "..."}, inFirst, Vec3(15, 0, 15), "(6,4)(5,15)(15,15)"},
        {"around a wall",
         {".#.", ".#.", "..."},
         inFirst,
         Vec3(25, 0, 5),
         "(6,4)(5,15)(5,25)(15,25)(25,25)(25,15)(25,5)"},
        {"blocked diagonal only", {".#", "#."}, inFirst, Vec3(15, 0, 15), nullptr},
        {"walled off", {"..#.", "..#.", "..#."}, inFirst, Vec3(35, 0, 5), nullptr},
        {"onto a wall", {"..#."}, inFirst, Vec3(25, 0, 5), nullptr},
        {"from a wall", {"#..."}, inFirst, Vec3(35, 0, 5), nullptr},
        {"from off the grid", {"...."}, Vec3(-10.5f, 0, 4), Vec3(35, 0, 5), nullptr},
        {"to off the grid", {"...."}, inFirst, Vec3(35, 0, 10.5f), nullptr},
    };
    for (const RouteCase& c : cases)
    {
        // Each case loads its own picture and adds the wall type only after the load.
        ASSERT_TRUE(Load(c.picture)) << c.label;
        finder.AddImpassibleType(kWall);
        Path path;
        // A sentinel point shows that a failed search leaves the path untouched, while a found
        // route replaces every point.
        path.AddPoint(Vec3(99, 0, 99));
        const bool found = finder.FindPathRealWorld(path, c.from, c.to);
        EXPECT_EQ(found, c.points != nullptr) << c.label;
        EXPECT_EQ(Points(path), c.points ? c.points : "(99,99)") << c.label;
    }
    // Failed searches, off-grid ones included, write nothing to the log.
    EXPECT_TRUE(m_log.Empty()) << m_log.Text();
}

TEST_F(GridPathFinderTest, ImpassableTypesAddedBeforeTheLoadDoNotApply)
{
    // Added before the load, the wall type does not reach the cells loaded afterwards, so the
    // walled middle column is walked straight through at (15, 15).
    finder.AddImpassibleType(kWall);
    ASSERT_TRUE(Load({".#.", ".#.", ".#."}));
    Path path;
    EXPECT_TRUE(finder.FindPathRealWorld(path, Centre(0, 1), Centre(2, 1)));
    EXPECT_EQ(Points(path), "(5,15)(15,15)(25,15)");
}

// The mapping truncates toward zero, so the strip less than one cell below
// the grid's start belongs to cell 0; one whole cell below, and the far end
// itself, lie off the grid.
TEST_F(GridPathFinderTest, WorldToCellTruncatesTowardZeroAtTheGridsEnds)
{
    ASSERT_TRUE(Load({"..~", "...", "..."}));
    // Three columns over 30 units of x and three rows over 30 of z give 10 by 10 cells starting at
    // (-30, 100).
    finder.SetGridToRealWorld(Vec3(-30, 0, 100), Vec3(0, 0, 130)); // cells of 10 x 10
    // Offset -9.99 is -0.999 cells, which truncates to 0; -10 is exactly -1; 30 is 3, the grid's
    // width, and so off the grid as well.
    const struct
    {
        float offset; // from worldMin, along both axes
        int cell;
    } cases[] = {
        {-10.5f, -1}, {-10.0f, -1}, {-9.99f, 0}, {-5.0f, 0},  {-0.01f, 0}, {0.0f, 0},
        {9.99f, 0},   {10.0f, 1},   {29.99f, 2}, {30.0f, -1}, {35.0f, -1},
    };
    for (const auto& c : cases)
    {
        // The same offset on x and z lets one table test both the column and the row mapping.
        const Vec3 position(-30.0f + c.offset, 0, 100.0f + c.offset);
        EXPECT_EQ(finder.GetColumnFromWorld(position), c.cell) << c.offset;
        EXPECT_EQ(finder.GetRowFromWorld(position), c.cell) << c.offset;
    }
    // A point just below the start in x finds the types of column 0.
    EXPECT_EQ(finder.GetTileTypeFromWorld(Vec3(-30.0f - 4.0f, 0, 125)), 0);
    // x -5 is 25 past the start, column 2, and z 96 is 4 before it, row 0; cell (2, 0) holds '~',
    // type 2.
    EXPECT_EQ(finder.GetTileTypeFromWorld(Vec3(-5.0f, 0, 100.0f - 4.0f)), 2);
    Path path;
    // The start, 4 below the start on both axes, falls in cell (0, 0) and the goal is (-15, 0,
    // 105) in cell (1, 0); the cells are adjacent, so the route is just the two exact ends.
    EXPECT_TRUE(finder.FindPathRealWorld(path, Vec3(-34, 0, 96), Centre(1, 0) + Vec3(-30, 0, 100)));
    EXPECT_EQ(Points(path), "(-34,96)(-15,105)");
}

TEST_F(GridPathFinderTest, ADegeneratePlacementHasNoCells)
{
    ASSERT_TRUE(Load({"..", ".."}));
    // x runs from 0 to 0, so cells are 0 wide and no column is found, while z from 0 to 20 over 2
    // rows still gives 10-unit rows.
    finder.SetGridToRealWorld(Vec3(0, 0, 0), Vec3(0, 0, 20));
    EXPECT_EQ(finder.GetColumnFromWorld(Vec3(0, 0, 5)), -1);
    EXPECT_EQ(finder.GetRowFromWorld(Vec3(0, 0, 5)), 0);
    EXPECT_EQ(finder.GetTileTypeFromWorld(Vec3(0, 0, 5)), -1);
    Path path;
    EXPECT_FALSE(finder.FindPathRealWorld(path, Vec3(0, 0, 5), Vec3(0, 0, 15)));
    Vec3 position(0, 0, 5), velocity(0, 0, 100);
    // Every cell holds type 0, the blocked type given here, yet with no column found nothing is
    // moved or stopped.
    finder.CollisionCheckXZ(position, velocity, 0.1f, 0);
    EXPECT_TRUE(Near(position, Vec3(0, 0, 5)));
    EXPECT_TRUE(Near(velocity, Vec3(0, 0, 100)));
}

TEST_F(GridPathFinderTest, ARouteLongerThanAPathIsRefusedWithTheOldPathKept)
{
    // A serpentine through all 45 x 45 cells: walls down every odd column,
    // open at the bottom and the top by turns, make a route of over 1000 cells.
    std::vector<std::string> picture(45, std::string(45, '.'));
    // Each odd column is walled except one gap, the bottom row for columns 1, 5, 9 and so on and
    // the top row for columns 3, 7 and so on, forcing the route down and up whole columns.
    for (int c = 1; c < 45; c += 2)
        for (int r = 0; r < 45; ++r)
            if (r != ((c % 4 == 1) ? 44 : 0))
                picture[r][c] = '#';
    ASSERT_TRUE(Load(picture));
    finder.AddImpassibleType(kWall);
    Path path;
    path.AddPoint(Vec3(1, 2, 3));
    // From (0,0) to (44,44) the route covers 23 full columns of 45 cells plus 22 gaps, 1057 cells,
    // far past the 512 a path holds.
    EXPECT_FALSE(finder.FindPathRealWorld(path, Centre(0, 0), Centre(44, 44)));
    // The refused search keeps the one point the path already held.
    EXPECT_EQ(path.GetPointCount(), 1);
    EXPECT_TRUE(m_log.Contains("does not fit a path of 512")) << m_log.Text();

    // Within reach of a path, the same maze gives a route.
    EXPECT_TRUE(finder.FindPathRealWorld(path, Centre(0, 0), Centre(4, 0)));
    EXPECT_EQ(path.GetPointCount(), 44 + 1 + 45 + 1 + 2); // down, across, up, across, the ends
}

struct SlideCase
{
    const char* label;
    Vec3 position, velocity;
    Vec3 expectedPosition, expectedVelocity;
};

TEST_F(GridPathFinderTest, CollisionCheckStopsAtTheNearestBlockedEdge)
{
    // Walls west of the centre cell and south-east of it.
    ASSERT_TRUE(Load({"...", "#..", ".#."}));
    // The 0.1 argument scales velocity into the move: (-100,0,20) from (15,15) would end at (5,17)
    // inside the west wall, so x stops 0.01 short of that wall's +x edge at 10, x velocity is
    // zeroed and z velocity kept while z stays 15; (40,-40) ends at (19,11), still in the centre
    // cell, so nothing changes.
    const SlideCase cases[] = {
        {"into the west wall across its +x edge", Vec3(15, 0, 15), Vec3(-100, 0, 20), Vec3(10.01f, 0, 15),
         Vec3(0, 0, 20)},
        {"a move that crosses no wall", Vec3(15, 0, 15), Vec3(40, 0, -40), Vec3(15, 0, 15), Vec3(40, 0, -40)},
        {"corrected move still ends in a wall", Vec3(15, 0, 15), Vec3(-70, 0, 130), Vec3(15, 0, 15),
         Vec3(0, 0, 0)},
        {"into the south wall across its -z edge", Vec3(15, 0, 15), Vec3(0, 0, 80), Vec3(15, 0, 19.99f),
         Vec3(0, 0, 0)},
        {"off the grid", Vec3(-5, 0, 15), Vec3(100, 0, 0), Vec3(-5, 0, 15), Vec3(100, 0, 0)},
    };
    // (-70,130) would end at (8,28); stopped at z 19.99 by the south wall it would still land at x
    // 8 inside the west wall, so the position stays and all velocity is dropped; (0,0,80) would
    // end at z 23, so it stops at 19.99.
    for (const SlideCase& c : cases)
    {
        Vec3 position = c.position, velocity = c.velocity;
        // The last case starts at x -5, off the grid, and comes back exactly as given.
        finder.CollisionCheckXZ(position, velocity, 0.1f, int32_t(kWall));
        EXPECT_TRUE(Near(position, c.expectedPosition))
            << c.label << ": " << position.x << ", " << position.z;
        EXPECT_TRUE(Near(velocity, c.expectedVelocity)) << c.label;
    }
    // A type that no neighbour has changes nothing.
    Vec3 position(15, 0, 15), velocity(-100, 0, 0);
    // No neighbour of the centre cell holds type 2, so the westward move is left as given.
    finder.CollisionCheckXZ(position, velocity, 0.1f, 2);
    EXPECT_TRUE(Near(position, Vec3(15, 0, 15)));
    EXPECT_TRUE(Near(velocity, Vec3(-100, 0, 0)));
}
} // namespace
