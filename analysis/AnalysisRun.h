#pragma once
// One run of the analysis page's start button: the guard, the page locked
// while it runs, the record range, the method chosen, and the page given
// back. The statistics methods (average variance, histogram, the layer
// comparison of the 3D sheet) are drawn here; a run changes no data with
// them. The run lives for one click.
class COfflineAnalysePart;

class CAnalysisRun {
public:
    explicit CAnalysisRun(COfflineAnalysePart& page) : page_(page) {}
    CAnalysisRun(const CAnalysisRun&) = delete;
    CAnalysisRun& operator=(const CAnalysisRun&) = delete;

    void Run();

    // The records the 2D methods walk: an archive's range, or all its
    // records without one; a project field is record 0.
    static void RecordRange(int files, int rangeStart, int rangeEnd, bool archive, int& first, int& last);

private:
    void Prepare();
    void Finish();
    void AverageVariance(int first, int last);
    void Histogram(int first, int last, int method);
    void CompareLayers(int method);

    COfflineAnalysePart& page_;
};
